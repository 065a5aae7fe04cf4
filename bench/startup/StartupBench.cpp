// Start-up cost of the main window against its floor, a bare Qt window of the
// same size with Japanese text in the same fonts (first_paint floor): process
// start to first paint, and resident memory when the window is mapped (at its
// first paint) and two seconds after the start. Both
// start in two folders: an empty one, and one holding the four sample files
// as the build makes them (make_samples), as every real start has them. All
// four starts of a round are interleaved; the figures are medians, the time
// ratio the median of the rounds' ratios.
//
// Usage: startup_bench path/to/first_paint [runs]

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Limits of the two folders.
struct Limits {
    const char* folder;
    double paintRatio;
    double memoryAboveMb;
};
constexpr Limits kEmpty{"empty folder", 1.05, 6.0};
constexpr Limits kSamples{"with the samples", 1.05, 6.0};

struct Run {
    double paintMs = 0;
    double mappedMb = 0;    // at the first paint
    double residentMb = 0;  // two seconds after the start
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
    if (lines.size() != 3) return false;
    run.paintMs = static_cast<double>(lines[0].toLongLong() - start) / 1e6;
    run.mappedMb = lines[1].toDouble() / 1024.0;
    run.residentMb = lines[2].toDouble() / 1024.0;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Medians of one folder's runs against their limits; false when one is exceeded.
// The ratio is the median of each round's own ratio: the two starts of a round
// run moments apart, so a load that comes and goes on the machine weighs on
// both alike.
bool Report(const Limits& limits, const std::vector<double> (&paint)[2], const std::vector<double> (&mapped)[2],
            const std::vector<double> (&memory)[2])
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < paint[0].size(); ++i) ratios.push_back(paint[1][i] / paint[0][i]);
    const double paintRatio = Median(ratios);
    const double mappedAbove = Median(mapped[1]) - Median(mapped[0]);
    const double memoryAbove = Median(memory[1]) - Median(memory[0]);
    std::printf("%s:\n", limits.folder);
    std::printf("  first paint:     main window %.1f ms, floor %.1f ms, ratio %.2fx (limit %.2fx)\n", Median(paint[1]),
                Median(paint[0]), paintRatio, limits.paintRatio);
    std::printf("  resident mapped: main window %.1f MB, floor %.1f MB, above %+.1f MB (limit %+.1f MB)\n",
                Median(mapped[1]), Median(mapped[0]), mappedAbove, limits.memoryAboveMb);
    std::printf("  resident at 2 s: main window %.1f MB, floor %.1f MB, above %+.1f MB (limit %+.1f MB)\n",
                Median(memory[1]), Median(memory[0]), memoryAbove, limits.memoryAboveMb);
    return paintRatio <= limits.paintRatio && mappedAbove <= limits.memoryAboveMb && memoryAbove <= limits.memoryAboveMb;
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
    QTemporaryDir empty, samples;
    if (QProcess::execute(QStringLiteral(PIXORIA_MAKE_SAMPLES), {samples.path()}) != 0 ||
        QDir(samples.path()).entryList(QDir::Files).size() != 4) {
        std::fprintf(stderr, "make_samples did not make the four sample files\n");
        return 1;
    }

    // [folder][0 the floor, 1 the main window]
    std::vector<double> paint[2][2], mapped[2][2], memory[2][2];
    const QString folders[2] = {empty.path(), samples.path()};
    const QString modes[2] = {QStringLiteral("floor"), QStringLiteral("pixoria")};
    for (int i = 0; i < runs; ++i) {
        // Interleaved: each of the four starts comes first in one round of four.
        for (int k = 0; k < 4; ++k) {
            const int slot = (i + k) % 4;
            const int f = slot / 2, m = slot % 2;
            Run run;
            if (!Start(program, modes[m], folders[f], run)) {
                std::fprintf(stderr, "first_paint %s did not run\n", qPrintable(modes[m]));
                return 1;
            }
            paint[f][m].push_back(run.paintMs);
            mapped[f][m].push_back(run.mappedMb);
            memory[f][m].push_back(run.residentMb);
        }
    }
    const bool emptyHolds = Report(kEmpty, paint[0], mapped[0], memory[0]);
    const bool samplesHold = Report(kSamples, paint[1], mapped[1], memory[1]);
    std::printf("(medians of %d interleaved runs each)\n", runs);
    return emptyHolds && samplesHold ? 0 : 1;
}
