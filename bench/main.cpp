// The benchmarks' main: Google Benchmark's own report as the runs go (the
// aggregates of each benchmark's repetitions), then one table of every
// benchmark, a row each: the median over its repetitions of the time per
// call, and the description it was registered with (bench/register.h).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/register.h"

namespace qvbench {
namespace {

std::map<std::string, std::string>& descriptions() {
    static std::map<std::string, std::string> d;  // built during static initialisation, by every bench/*.cpp
    return d;
}

[[noreturn]] void refuse(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "qv_bench: %s\n", why.c_str());
    std::exit(EXIT_FAILURE);
}

}  // namespace

benchmark::internal::Benchmark* registerDescribed(const char* name, void (*fn)(benchmark::State&),
                                                  const char* description) {
    if (description == nullptr || *description == '\0') refuse(std::string(name) + " has an empty description");
    if (!descriptions().emplace(name, description).second) refuse(std::string(name) + " is registered twice");
    return benchmark::RegisterBenchmark(name, fn);
}

const std::string* descriptionOf(const std::string& name) {
    const auto it = descriptions().find(name);
    return it == descriptions().end() ? nullptr : &it->second;
}

}  // namespace qvbench

namespace {

// Brings a time in a benchmark's own unit to milliseconds, so that rows timed in different units
// share one column: 2500 in microseconds gives 2.5.
double toMilliseconds(double t, benchmark::TimeUnit u) {
    switch (u) {
    case benchmark::kNanosecond: return t / 1e6;
    case benchmark::kMicrosecond: return t / 1e3;
    case benchmark::kMillisecond: return t;
    case benchmark::kSecond: return t * 1e3;
    }
    return t;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Debian's libbenchmark is built without NDEBUG, and the library then warns in
// its context lines that timings may be affected. That is the build type of
// the library, not of the code timed: the timing loop (`for (auto _ : state)`)
// is inline, compiled here with our flags, and the library's own code runs
// only around each batch of calls (starting and stopping the clock), never
// once per call. So the warning gives way to one line that says so, as long as
// this program itself is built with NDEBUG (Release); otherwise it stands.
std::string explainDebugWarning(const std::string& context) {
#ifdef NDEBUG
    return replaceAll(context, "***WARNING*** Library was built as DEBUG. Timings may be affected.",
                      "(Debian builds the Google Benchmark library as DEBUG: that is the library's own build type,"
                      " not ours, and it adds no time to the code timed.)");
#else
    return context;
#endif
}

class TableReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that redirected output carries no escape codes.
    TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    bool ReportContext(const Context& context) override {
        std::ostream& err = GetErrorStream();
        std::ostringstream text;
        SetErrorStream(&text);
        const bool ok = ConsoleReporter::ReportContext(context);
        SetErrorStream(&err);
        err << explainDebugWarning(text.str()) << std::flush;
        return ok;
    }

    // The library reports each benchmark (each row) twice: its repetitions,
    // then their aggregates. The console is shown the aggregates only, as
    // ReportAggregatesOnly would (and errors); the repetitions give the row its
    // number of calls per repetition, which the aggregates do not carry.
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& r : runs) {
            Row& row = rowOf(r);
            if (r.run_type == Run::RT_Iteration) {
                if (r.repetitions < 2)
                    qvbench::refuse(row.name +
                                    " has no repetitions, so no median: give its registration ->Repetitions(n)");
                row.calls = r.iterations;
                if (r.error_occurred) {
                    row.error = r.error_message;
                    shown.push_back(r);
                }
                continue;
            }
            shown.push_back(r);
            if (r.aggregate_name == "median") row.median = toMilliseconds(r.GetAdjustedRealTime(), r.time_unit);
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::vector<std::string> runs;
        std::size_t width = 9, runsWidth = 12;
        for (const Row& row : rows_) {
            runs.push_back(std::to_string(row.repetitions) + (row.calls > 0 ? " x " + std::to_string(row.calls) : ""));
            width = std::max(width, row.name.size());
            runsWidth = std::max(runsWidth, runs.back().size());
        }
        const int w = static_cast<int>(width), rw = static_cast<int>(runsWidth);
        std::printf("\nTime per call in ms: the median over a benchmark's repetitions, each the mean of its calls\n");
        std::printf("%-*s  %11s  %-*s  %s\n", w, "Benchmark", "Median (ms)", rw, "Reps x calls", "What it times");
        for (std::size_t k = 0; k < rows_.size(); ++k) {
            const Row& row = rows_[k];
            if (!row.error.empty() || row.median < 0)
                std::printf("%-*s  %11s  %-*s  %s (%s)\n", w, row.name.c_str(), "failed", rw, runs[k].c_str(),
                            row.description.c_str(), row.error.empty() ? "no median" : row.error.c_str());
            else
                std::printf("%-*s  %11.3f  %-*s  %s\n", w, row.name.c_str(), row.median, rw, runs[k].c_str(),
                            row.description.c_str());
        }
        std::fflush(stdout);
    }

private:
    struct Row {
        Row(std::string n, std::string d, long long reps)
            : name(std::move(n)), description(std::move(d)), repetitions(reps) {}
        std::string name, description;
        long long repetitions;
        long long calls = 0;  // per repetition; 0 when only the aggregates were reported
        double median = -1;   // ms; negative until the aggregates arrive
        std::string error;
    };

    // The row of r's benchmark, made when its first run arrives.
    Row& rowOf(const Run& r) {
        std::string name = r.run_name.function_name;
        if (name.rfind("BM_", 0) == 0) name.erase(0, 3);
        if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
        if (rows_.empty() || rows_.back().name != name) {
            const std::string* description = qvbench::descriptionOf(r.run_name.function_name);
            if (description == nullptr)
                qvbench::refuse(r.run_name.function_name +
                                " has no description: register it with QV_BENCHMARK (bench/register.h)");
            rows_.emplace_back(name, replaceAll(*description, "{arg}", r.run_name.args), r.repetitions);
        }
        return rows_.back();
    }

    std::vector<Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the library's own flags, so anything left over is unknown
    // and ends the program before any timing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
