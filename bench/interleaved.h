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

// For Apply(): the benchmark runs `runs` times and only its aggregates (the median among them) are
// reported, the repetitions interleaved with the other benchmarks' by initializeInterleaved. Five suit most;
// short benchmarks whose repetitions differ by more than the effect measured take more.
template <int runs> void medianOf(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Repetitions(runs)->ReportAggregatesOnly(true);
}

} // namespace bench
