// Google Benchmark's console table, plus the seconds per iteration of every run, so that a
// benchmark prints its ratios to a baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zolvane::bench {

class TimingReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0)
                mSeconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the run of that name, or of the first one whose name before its
    // options is that ("BM_X" finds "BM_X/min_time:2.000"); 0 when none ran.
    double seconds(const std::string& name) const
    {
        auto exact = mSeconds.find(name);
        if (exact != mSeconds.end())
            return exact->second;
        for (const auto& entry : mSeconds)
            if (entry.first.compare(0, entry.first.find('/'), name) == 0)
                return entry.second;
        return 0.0;
    }

    // seconds(measured) / seconds(baseline); 0 when either did not run.
    double ratio(const std::string& measured, const std::string& baseline) const
    {
        const double m = seconds(measured);
        const double b = seconds(baseline);
        return m > 0.0 && b > 0.0 ? m / b : 0.0;
    }

private:
    std::map<std::string, double> mSeconds;
};

} // namespace zolvane::bench
