#pragma once
// Header only: bench programs include it and link Google Benchmark.
#include "platform/win32/TextNumbers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <string_view>
#include <time.h>
#include <vector>

// Freed memory stays in the heap instead of going back to the system, so
// both sides of a ratio pay the same for fresh pages (a first touch costs
// more than the work measured on some machines).
inline void KeepFreedPagesInHeap()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// CPU seconds of the calling thread so far: on a shared machine its wall
// time says more about the neighbours than about the work.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A ratio measured over several rounds: their median and the range of the rounds.
struct RatioSpread {
    double median = 0;
    double min = 0;
    double max = 0;
};

// Rounds of a ratio whose sides run for seconds; each round measures both
// sides one right after the other.
constexpr int kRatioRounds = 5;

// How a ratio is measured: its rounds, and the least seconds each side runs
// in a round (0: the benchmark library's default). Many short rounds keep
// the two sides of a round in the same state of a shared machine, whose
// speed drifts over seconds.
struct RatioRounds {
    int count = 101;
    double minSeconds = 0.02;
};

// Prints "RATIO <name> <median> [<min>-<max>] (target <target>)", the line bench/run reads,
// or "RATIO <name> unmeasured (target <target>)" when a round measured nothing.
inline int PrintRatio(const char* name, const RatioSpread& ratio, const char* target)
{
    if (!(ratio.min > 0)) {
        std::printf("RATIO %s unmeasured (target %s)\n", name, target);
        return 1;
    }
    std::printf("RATIO %s %s [%s-%s] (target %s)\n", name, FixedText(ratio.median, 2).c_str(),
                FixedText(ratio.min, 2).c_str(), FixedText(ratio.max, 2).c_str(), target);
    return 0;
}

// The median, min and max of numerator() / denominator() over `rounds` rounds.
// The two sides take turns and swap places every round, so that a change in the
// machine's load or a side that runs better second slows both alike. A side that
// returns zero or less measured nothing and so does the ratio.
inline RatioSpread InterleavedRatio(const std::function<double()>& numerator,
                                    const std::function<double()>& denominator, int rounds = kRatioRounds)
{
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double top = 0, bottom = 0;
        if (round % 2 == 0) {
            top = numerator();
            bottom = denominator();
        } else {
            bottom = denominator();
            top = numerator();
        }
        if (!(top > 0) || !(bottom > 0))
            return {};
        ratios.push_back(top / bottom);
        std::printf("round %d: %s / %s = %s\n", round + 1, GeneralText(top, 4).c_str(), GeneralText(bottom, 4).c_str(),
                    FixedText(ratios.back(), 3).c_str());
        std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    return {ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

// Records the real time per iteration, in seconds, of every benchmark run and prints nothing.
class TimeRecorder : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred)
                seconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    std::map<std::string, double> seconds;
};

// Seconds per iteration of the registered benchmark of exactly this name, 0 when it did not run.
inline double SecondsOfBenchmark(const std::string& name)
{
    std::string pattern = "^";
    for (char c : name) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder, pattern + "$");
    return recorder.seconds[name];
}

// Runs the registered benchmarks once with console output (colours off, so that
// the RATIO line is the plain last line), then prints the RATIO line of the
// real time of numerator over that of denominator, two benchmarks of this program.
// A least time per side applies to every run; arguments given to the program
// come after it and so win.
inline int RunBenchmarksWithRatio(int argc, char** argv, const char* ratioName, const char* numerator,
                                  const char* denominator, const char* target, const RatioRounds& rounds = {})
{
    std::string minTime = "--benchmark_min_time=" + GeneralText(rounds.minSeconds, 6);
    std::vector<char*> arguments(argv, argv + argc);
    if (rounds.minSeconds > 0)
        arguments.insert(arguments.begin() + 1, minTime.data());
    argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter console(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&console);
    const RatioSpread ratio = InterleavedRatio([&] { return SecondsOfBenchmark(numerator); },
                                               [&] { return SecondsOfBenchmark(denominator); }, rounds.count);
    benchmark::Shutdown();
    return PrintRatio(ratioName, ratio, target);
}
