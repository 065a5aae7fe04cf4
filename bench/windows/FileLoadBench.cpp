// Loading a CBB file through the load window's reader: a 1 GiB sparse file
// against a 16384-byte one. Only the first bytes of a file are read, so the
// giant costs the same time and memory as the small file.

#include "incoming/IncomingFiles.h"
#include "windows/BankFiles.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "Ratios.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <sys/resource.h>

namespace {

// Both files start with the same 16384 random bytes, so the two loads take in the same content and
// only the file size differs. The giant is grown by resize alone, without a write past the head.
struct Files {
    Files()
    {
        if (!editor.canvas) AllocatePictureCanvas();
        // The fixed seed gives the same bytes on each run, so timings compare between runs.
        std::mt19937 random(3);
        QByteArray head(16384, Qt::Uninitialized);
        for (char& b : head) b = static_cast<char>(random());
        small = dir.filePath(QStringLiteral("small.CBB"));
        giant = dir.filePath(QStringLiteral("giant.CBB"));
        QFile smallFile(small);
        QFile giantFile(giant);
        // The chain stops at the first failure and leaves ok false, on which Load skips the
        // benchmark.
        ok = smallFile.open(QIODevice::WriteOnly) && smallFile.write(head) == head.size() &&
             giantFile.open(QIODevice::WriteOnly) && giantFile.write(head) == head.size() &&
             giantFile.resize(std::int64_t{1} << 30);
    }
    QTemporaryDir dir;
    QString small;
    QString giant;
    bool ok = false;
};

Files& TheFiles()
{
    // Built on the first call, which comes while Load's arguments are evaluated, so making the
    // files is never timed.
    static Files files;
    return files;
}

// On Linux ru_maxrss is in KiB and is the high-water mark of the whole process: it never falls
// when memory is freed.
long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Written by BM_LoadCbb16K and read by BM_LoadCbbSparse1G, so the small load has to run first.
// Were it still 0, the whole peak of the process would count as growth.
long smallPeakKiB = 0;

void Load(benchmark::State& state, const QString& name)
{
    if (!TheFiles().ok) {
        state.SkipWithError("could not make the files");
        return;
    }
    for (auto _ : state) {
        const IncomingFile file = ReadIncomingFile(name, IncomingKind::Bank, 5);
        // Reading and taking are timed together, as one load.
        const bool loaded = TakeIncomingFiles(std::span(&file, 1), TakeMode::StartOfWork);
        benchmark::DoNotOptimize(loaded);
        benchmark::ClobberMemory();
    }
}

void BM_LoadCbb16K(benchmark::State& state)
{
    Load(state, TheFiles().small);
    smallPeakKiB = PeakRssKiB();
    state.counters["peak_rss_kib"] = static_cast<double>(smallPeakKiB);
}
BENCHMARK(BM_LoadCbb16K);

void BM_LoadCbbSparse1G(benchmark::State& state)
{
    Load(state, TheFiles().giant);
    const long peak = PeakRssKiB();
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
    state.counters["peak_above_small_kib"] = static_cast<double>(peak - smallPeakKiB);
    // The mark only rises, so the difference is what the giant added: 1024 KiB passes, 1025 does
    // not.
    if (peak - smallPeakKiB > 1024) state.SkipWithError("peak memory more than 1 MiB above the small file's");
}
BENCHMARK(BM_LoadCbbSparse1G);

PIXORIA_RATIO("BM_LoadCbbSparse1G", "BM_LoadCbb16K", 2.0);

}  // namespace
