// Runs the benchmarks, then prints the ratios that the bench files state.

#include "Ratios.h"

#ifdef PIXORIA_BENCH_WITH_WINDOWS
#include <QApplication>
#endif

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

namespace {

struct Ratio {
    std::string measured;
    std::string floor;
    double limit;
};

std::vector<Ratio>& Ratios()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

// Keeps the time per iteration of every benchmark run besides printing it,
// and the benchmarks that stopped with an error (which have no time).
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                errors[run.benchmark_name()] = run.error_message;
            else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, std::string> errors;
};

}  // namespace

int RegisterRatio(const char* measured, const char* floor, double limit)
{
    Ratios().push_back({measured, floor, limit});
    return static_cast<int>(Ratios().size());
}

}  // namespace bench

int main(int argc, char** argv)
{
    // With a filter, ratios whose benchmarks were left out are not asked for.
    bool filtered = false;
    for (int i = 1; i < argc; ++i) filtered = filtered || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
    benchmark::Initialize(&argc, argv);
#ifdef PIXORIA_BENCH_WITH_WINDOWS
    // These benchmarks build the real windows, on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    int failures = 0;
    for (const auto& [name, message] : reporter.errors) {
        std::printf("%s stopped with an error: %s\n", name.c_str(), message.c_str());
        ++failures;
    }
    std::printf("\nRatios (measured in this run):\n");
    for (const auto& ratio : bench::Ratios()) {
        const auto m = reporter.times.find(ratio.measured);
        const auto f = reporter.times.find(ratio.floor);
        if (m == reporter.times.end() || f == reporter.times.end() || f->second <= 0) {
            const bool leftOut = filtered && !reporter.errors.count(ratio.measured) && !reporter.errors.count(ratio.floor);
            std::printf("  %-44s / %-34s   %s\n", ratio.measured.c_str(), ratio.floor.c_str(),
                        leftOut ? "not run (filtered out)" : "FAILED: a benchmark of it did not run");
            if (!leftOut) ++failures;
            continue;
        }
        const double value = m->second / f->second;
        const bool holds = ratio.limit <= 0 || value <= ratio.limit;
        if (!holds) ++failures;
        if (ratio.limit > 0)
            std::printf("  %-44s / %-34s = %7.2fx  (limit %.1fx) %s\n", ratio.measured.c_str(), ratio.floor.c_str(),
                        value, ratio.limit, holds ? "holds" : "EXCEEDED");
        else
            std::printf("  %-44s / %-34s = %7.2fx\n", ratio.measured.c_str(), ratio.floor.c_str(), value);
    }
    benchmark::Shutdown();
    return failures == 0 ? 0 : 1;
}
