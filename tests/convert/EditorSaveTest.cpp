// The converter and the editor's save write the same bytes for the same
// picture. The editor's side is the save window's own file routines.

#include "ConvertFixture.h"

#include "windows/BankFiles.h"
#include "CanvasFixture.h"
#include "work/CbbCodec.h"

#include "work/History.h"

#include <QImage>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace {

class EditorSave : public CanvasFixture {
protected:
    ConverterFolder files;
};

// The editor's save of a bank and the palette, through the save window's routines.
void SaveAsTheEditorDoes(int bank, const QString& cbbPath, const QString& gcbPath)
{
    ASSERT_TRUE(SaveCbbBankFile(cbbPath, bank));
    ASSERT_TRUE(SaveGcbPaletteFile(gcbPath));
}

// The same bank as another paint program would save it: an indexed PNG with
// the colours as shown on screen.
QImage BankAsIndexedImage(int x0, int y0)
{
    QImage image(128, 128, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = ColorTable[static_cast<std::size_t>(i)];
        colours.push_back(qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)));
    }
    image.setColorTable(colours);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) image.setPixel(x, y, CanvasPixel(editor.canvas, x0 + x, y0 + y));
    return image;
}

TEST_F(EditorSave, ConverterWritesTheSameBankAndPaletteBytes)
{
    ASSERT_TRUE(files.dir.isValid());
    const struct {
        const char* what;
        bool sliderColours;  // 8-bit colours set with the RGB sliders: the converter needs --round, and rounds otherwise
    } cases[] = {{"colours loaded from a GCB", false}, {"colours set with the sliders", true}};
    std::mt19937 random(1234);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) Pixel(384 + x, y) = static_cast<std::uint8_t>(random());  // bank 3
        const std::vector<std::uint32_t> colours = RandomFifteenBitColours(random, 256);
        for (std::size_t i = 0; i < 256; ++i) ColorTable[i] = c.sliderColours ? random() & 0xFFFFFF : colours[i];

        SaveAsTheEditorDoes(3, QString::fromStdString(files.Path("editor.CBB")),
                            QString::fromStdString(files.Path("editor.GCB")));
        ASSERT_TRUE(BankAsIndexedImage(384, 0).save(QString::fromStdString(files.Path("bank.png")), "PNG"));
        const ConverterRun run = c.sliderColours ? files.Convert({"from-png", "--round", "bank.png", "out.cbb", "out.gcb"})
                                                 : files.Convert({"from-png", "bank.png", "out.cbb", "out.gcb"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(files.Read("out.cbb"), files.Read("editor.CBB"));
        EXPECT_EQ(files.Read("out.cbb").size(), kCbbFileBytes);
        // Both are the format's bytes by its plain reference.
        Bytes pixels;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) pixels.push_back(Pixel(384 + x, y));
        EXPECT_EQ(files.Read("out.cbb"), reference::EncodeCbb(pixels));
        EXPECT_EQ(files.Read("editor.GCB"), reference::EncodeGcb({ColorTable.begin(), ColorTable.begin() + 256}));
        if (!c.sliderColours) {
            EXPECT_EQ(files.Read("out.gcb"), files.Read("editor.GCB"));
            continue;
        }
        // The editor keeps the top five bits of a channel; --round takes the
        // nearest five-bit value, never farther from the colour and at most
        // one step away from the editor's.
        const Bytes converted = files.Read("out.gcb");
        const Bytes saved = files.Read("editor.GCB");
        ASSERT_EQ(converted.size(), saved.size());
        for (std::size_t i = 0; i < 256; ++i) {
            const int convertedWord = converted[2 * i] | converted[2 * i + 1] << 8;
            const int savedWord = saved[2 * i] | saved[2 * i + 1] << 8;
            for (int channel = 0; channel < 3; ++channel) {
                const int value = static_cast<int>((ColorTable[i] >> (8 * channel)) & 0xFF);
                const int nearest = (convertedWord >> (5 * channel)) & 31;
                const int top = (savedWord >> (5 * channel)) & 31;
                EXPECT_EQ(top, value / 8);
                EXPECT_LE(std::abs(static_cast<int>(Expand5To8(nearest)) - value), std::abs(static_cast<int>(Expand5To8(top)) - value))
                    << "entry " << i << " channel " << channel;
                EXPECT_LE(std::abs(nearest - top), 1) << "entry " << i << " channel " << channel;
            }
        }
    }
}

// A CBB+GCB save is one write: when the palette's file cannot be replaced
// (mounted over as root, read-only otherwise), the bank's file stays as it
// was too, and neither counts as saved.
TEST_F(EditorSave, BankAndPaletteAreSavedTogetherOrNotAtAll)
{
    ASSERT_TRUE(files.dir.isValid());
    const Bytes oldBank(kCbbFileBytes, 0x11), oldPalette(kGcbFileBytes, 0x22);
    files.Write("hero.CBB", oldBank);
    files.Write("hero.GCB", oldPalette);
    files.Write("other.GCB", oldPalette);
    ResetHistory();
    Pixel(5, 5) = 7;
    ColorTable[3] = 0xFFFFFF;
    ASSERT_TRUE(RecordHistoryStep());
    ASSERT_TRUE(BankUnsaved(0) && PaletteUnsaved());
    const QString cbb = QString::fromStdString(files.Path("hero.CBB"));
    const QString gcb = QString::fromStdString(files.Path("hero.GCB"));
    bool mounted = false;
    if (::geteuid() == 0)
        mounted = ::mount(files.Path("other.GCB").c_str(), files.Path("hero.GCB").c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (!mounted) {
        ASSERT_EQ(::chmod(files.Path("hero.GCB").c_str(), 0444), 0);
    }
    const SaveOutcome failed = SaveBankAndPalette(cbb, 0, gcb);
    if (mounted) {
        ASSERT_EQ(::umount2(files.Path("hero.GCB").c_str(), MNT_DETACH), 0);
    }
    EXPECT_EQ(failed.failed, 1);
    EXPECT_EQ(files.Read("hero.CBB"), oldBank);
    EXPECT_EQ(files.Read("hero.GCB"), oldPalette);
    EXPECT_EQ(files.Entries(), (QStringList{QStringLiteral("hero.CBB"), QStringLiteral("hero.GCB"), QStringLiteral("other.GCB")}));
    EXPECT_TRUE(BankUnsaved(0));
    EXPECT_TRUE(PaletteUnsaved());

    ::chmod(files.Path("hero.GCB").c_str(), 0644);
    const SaveOutcome saved = SaveBankAndPalette(cbb, 0, gcb);
    EXPECT_TRUE(saved.ok());
    EXPECT_TRUE(saved.writtenInPlace.isEmpty());
    EXPECT_NE(files.Read("hero.CBB"), oldBank);
    EXPECT_EQ(files.Read("hero.GCB"), reference::EncodeGcb({ColorTable.begin(), ColorTable.begin() + 256}));
    EXPECT_FALSE(BankUnsaved(0));
    EXPECT_FALSE(PaletteUnsaved());
}

// The save window writes a FIFO in place, as the converter does: it stays a
// FIFO and its reader gets the file.
TEST_F(EditorSave, AFifoIsWrittenInPlace)
{
    ASSERT_TRUE(files.dir.isValid());
    const std::string fifo = files.Path("pipe.GCB");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Bytes received;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        std::uint8_t chunk[4096];
        for (ssize_t got; fd >= 0 && (got = ::read(fd, chunk, sizeof chunk)) > 0;) received.insert(received.end(), chunk, chunk + got);
        if (fd >= 0) ::close(fd);
    });
    EXPECT_TRUE(SaveGcbPaletteFile(QString::fromStdString(fifo)));
    reader.join();
    EXPECT_EQ(received, reference::EncodeGcb({ColorTable.begin(), ColorTable.begin() + 256}));
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
