// The benchmarks' main: Google Benchmark's own report as the runs go, then
// one table of every benchmark, a row each: the median of its repetitions
// where it is repeated, its mean time per call otherwise.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

class TableReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that redirected output carries no escape codes.
    TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    // Called with one batch of runs at a time, so the rows gather in rows_ until Finalize prints
    // them.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool repeated = r.repetitions > 1;
            // A repeated benchmark gives a row only for its median aggregate; its single
            // repetitions and other aggregates are passed over. An unrepeated one gives its plain
            // iteration run.
            if (repeated ? !(r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                         : r.run_type != Run::RT_Iteration)
                continue;
            std::string name = r.run_name.function_name;
            if (name.rfind("BM_", 0) == 0) name.erase(0, 3);
            // The argument keeps the sizes of one benchmark apart: BM_FdaRepreEigGolub with 50
            // becomes FdaRepreEigGolub/50.
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            rows_.push_back({name, toMilliseconds(r.GetAdjustedRealTime(), r.time_unit),
                             repeated ? "median of " + std::to_string(r.repetitions) + " repetitions"
                                      : "mean of " + std::to_string(r.iterations) + " calls"});
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // Starts at the length of the heading "Benchmark", so the columns line up even when every
        // name is shorter.
        std::size_t width = 9;
        for (const Row& row : rows_) width = std::max(width, row.name.size());
        std::printf("\n%-*s  %12s  %s\n", static_cast<int>(width), "Benchmark", "Time (ms)", "of");
        for (const Row& row : rows_)
            std::printf("%-*s  %12.3f  %s\n", static_cast<int>(width), row.name.c_str(), row.time, row.of.c_str());
        std::fflush(stdout);
    }

private:
    struct Row {
        std::string name;
        double time;
        std::string of;
    };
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
