#pragma once
// A window's painting against plain QPainter drawing of the same picture, in
// one run. Fixture has WindowPaint() and RawQPainter(); it is made after the
// QApplication (offscreen unless QT_QPA_PLATFORM says otherwise).
#include "testing/BenchmarkRatio.h"

#include <QApplication>

struct QtPaintBenchmark {
    const char* ratioName;
    const char* windowBenchmark;
    const char* rawBenchmark;
    const char* target;
    benchmark::TimeUnit unit;
    RatioRounds rounds = {};
};

template <class Fixture>
int RunQtPaintBenchmark(int argc, char** argv, const QtPaintBenchmark& bench)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Fixture fixture;
    benchmark::RegisterBenchmark(bench.windowBenchmark, [&fixture](benchmark::State& state) {
        for (auto _ : state)
            fixture.WindowPaint();
    })->Unit(bench.unit);
    benchmark::RegisterBenchmark(bench.rawBenchmark, [&fixture](benchmark::State& state) {
        for (auto _ : state)
            fixture.RawQPainter();
    })->Unit(bench.unit);
    return RunBenchmarksWithRatio(argc, argv, bench.ratioName, bench.windowBenchmark, bench.rawBenchmark, bench.target,
                                  bench.rounds);
}
