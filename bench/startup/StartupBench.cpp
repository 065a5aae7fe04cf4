// Start-up cost of the main window against its floor, a bare Qt window of the
// same size with Japanese text in the same fonts (first_paint floor): process
// start to first paint, and resident memory two seconds after the start. Both
// start in an empty folder, in interleaved runs; the figures are medians.
//
// Usage: startup_bench path/to/first_paint [runs]

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPaintRatioLimit = 1.1;
constexpr double kMemoryAboveLimitMb = 6.0;

struct Run {
    double paintMs = 0;
    double residentMb = 0;
};

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool Start(const QString& program, const QString& mode, const QString& folder, Run& run)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    const long long start = NowNs();
    process.start(program, {mode, QString::number(start)});
    if (!process.waitForFinished(20000) || process.exitCode() != 0) return false;
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    if (lines.size() != 2) return false;
    run.paintMs = static_cast<double>(lines[0].toLongLong() - start) / 1e6;
    run.residentMb = lines[1].toDouble() / 1024.0;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench path/to/first_paint [runs]\n");
        return 2;
    }
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 41;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir empty;

    std::vector<double> paint[2], memory[2];  // 0 the floor, 1 the main window
    const QString modes[2] = {QStringLiteral("floor"), QStringLiteral("pixoria")};
    for (int i = 0; i < runs; ++i) {
        // Interleaved, each going first in every other round.
        for (int k = 0; k < 2; ++k) {
            const int m = (i + k) % 2;
            Run run;
            if (!Start(program, modes[m], empty.path(), run)) {
                std::fprintf(stderr, "first_paint %s did not run\n", qPrintable(modes[m]));
                return 1;
            }
            paint[m].push_back(run.paintMs);
            memory[m].push_back(run.residentMb);
        }
    }
    const double paintRatio = Median(paint[1]) / Median(paint[0]);
    const double memoryAbove = Median(memory[1]) - Median(memory[0]);
    std::printf("first paint:     main window %.1f ms, floor %.1f ms, ratio %.2fx (limit %.2fx)\n", Median(paint[1]),
                Median(paint[0]), paintRatio, kPaintRatioLimit);
    std::printf("resident at 2 s: main window %.1f MB, floor %.1f MB, above %+.1f MB (limit %+.1f MB)\n",
                Median(memory[1]), Median(memory[0]), memoryAbove, kMemoryAboveLimitMb);
    std::printf("(medians of %d interleaved runs each, started in an empty folder)\n", runs);
    return paintRatio <= kPaintRatioLimit && memoryAbove <= kMemoryAboveLimitMb ? 0 : 1;
}
