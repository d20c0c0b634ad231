#pragma once
// Header only: bench programs include it and link Google Benchmark.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

// Console output plus the real time per iteration of every benchmark run.
// No colours, so that the RATIO line is the plain last line.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Freed memory stays in the heap instead of going back to the system, so
// both sides of a ratio pay the same for fresh pages (a first touch costs
// more than the work measured on some machines).
inline void KeepFreedPagesInHeap()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Runs the registered benchmarks and prints, as the last line,
// "RATIO <name> <time(numerator) / time(denominator)> (target <target>)", where the
// two names are benchmarks of this run.
inline int RunBenchmarksWithRatio(int argc, char** argv, const char* ratioName, const char* numerator,
                                  const char* denominator, const char* target)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double top = reporter.times[numerator];
    double bottom = reporter.times[denominator];
    if (top <= 0 || bottom <= 0) {
        std::printf("RATIO %s unmeasured (target %s)\n", ratioName, target);
        return 1;
    }
    std::printf("RATIO %s %.2f (target %s)\n", ratioName, top / bottom, target);
    return 0;
}
