/*
 * Expands to main(). QT_QPA_PLATFORM is set to offscreen before AppClass is built, so a GUI
 * application object needs no display. The application object lives on main's stack for the whole
 * run. Google Benchmark takes its own flags out of argc/argv, runs the selected benchmarks and
 * shuts down. The exit code is 0 whatever the benchmarks report.
 */
#pragma once
// The main() of every benchmark: the Qt application object the database and windows need,
// then Google Benchmark.
#include <benchmark/benchmark.h>

#define VELTA_BENCH_MAIN(AppClass)                                                                                     \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
        AppClass app(argc, argv);                                                                                      \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
