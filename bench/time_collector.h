#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Prints as the console reporter does and keeps each benchmark's real time (in the benchmark's own unit) for
// the ratios a benchmark program prints at the end: the median of its repetitions when it runs several (see
// initializeInterleaved), its one run otherwise. Runs that failed are left out.
class TimeCollector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;       // by function name: "BM_Sale_Big"
    std::map<std::string, double> timesByArgs; // by the arguments of a benchmark run with several: "100"

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
            if (!run.run_name.args.empty())
                timesByArgs[run.run_name.args] = run.GetAdjustedRealTime();
        }
    }
};

} // namespace bench
