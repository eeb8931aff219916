// Registration of a benchmark with the one line that says what it times: the
// legend of its row in the table that qv_bench prints at the end.
//
//     QV_BENCHMARK(BM_UnifGolub, "unif, cutoff 0.95, on golub, 38 samples x 3051 genes")
//         ->Unit(benchmark::kMicrosecond)
//         ->Repetitions(5);
//
// Every benchmark is registered this way. Google Benchmark's own registration
// macros are withdrawn below, so that one without a description does not
// compile; the table also ends the run, naming it, at a benchmark registered
// some other way (benchmark::RegisterBenchmark called directly) or run
// without repetitions, whose median it could not give.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace qvbench {

// Registers fn as the benchmark `name` with its description, which must not be
// empty and in which "{arg}" stands for the row's arguments ("golub's first
// {arg} genes" reads "golub's first 50 genes" on the row of Arg(50)).
benchmark::internal::Benchmark* registerDescribed(const char* name, void (*fn)(benchmark::State&),
                                                  const char* description);

// The description registered for the benchmark `name`, or null when there is none.
const std::string* descriptionOf(const std::string& name);

}  // namespace qvbench

#define QV_BENCHMARK(fn, description)                                              \
    [[maybe_unused]] static ::benchmark::internal::Benchmark* const qvBenchmark_##fn = \
        ::qvbench::registerDescribed(#fn, fn, description)

// Google Benchmark's registration macros, withdrawn: each now stops the
// compilation with a message that points here.
#define QV_WITHDRAWN_REGISTRATION \
    static_assert(false, "register a benchmark with QV_BENCHMARK(fn, description) of bench/register.h")
#undef BENCHMARK
#define BENCHMARK(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_CAPTURE
#define BENCHMARK_CAPTURE(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_TEMPLATE
#define BENCHMARK_TEMPLATE(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_TEMPLATE1
#define BENCHMARK_TEMPLATE1(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_TEMPLATE2
#define BENCHMARK_TEMPLATE2(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_WITH_ARG
#define BENCHMARK_WITH_ARG(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_WITH_ARG2
#define BENCHMARK_WITH_ARG2(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_WITH_UNIT
#define BENCHMARK_WITH_UNIT(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_RANGE
#define BENCHMARK_RANGE(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_RANGE2
#define BENCHMARK_RANGE2(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_F
#define BENCHMARK_F(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_REGISTER_F
#define BENCHMARK_REGISTER_F(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_TEMPLATE_F
#define BENCHMARK_TEMPLATE_F(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_TEMPLATE1_F
#define BENCHMARK_TEMPLATE1_F(...) QV_WITHDRAWN_REGISTRATION
#undef BENCHMARK_TEMPLATE2_F
#define BENCHMARK_TEMPLATE2_F(...) QV_WITHDRAWN_REGISTRATION
