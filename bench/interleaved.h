#pragma once

#include <benchmark/benchmark.h>
#include <vector>

namespace bench {

// Starts Google Benchmark with the repetitions of all benchmarks interleaved in random order, so that a slow
// minute of the machine, or a file grown by earlier runs, falls on every side alike. Flags given on the
// command line come after and win.
inline void initializeInterleaved(int argc, char** argv)
{
    static std::vector<char*> args;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}

// For Apply(): the benchmark runs five times and only its aggregates (the median among them) are reported,
// the repetitions interleaved with the other benchmarks' by initializeInterleaved.
inline void medianOfFive(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(5)->ReportAggregatesOnly(true);
}

// As medianOfFive, nine times: for short benchmarks whose repetitions differ by more than the effect measured
// (the widgets' heap and caches settle differently from one repetition to the next).
inline void medianOfNine(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(9)->ReportAggregatesOnly(true);
}

} // namespace bench
