/*
 * Tests the program's start: the palette and bank 0 taken from sample files, the defaults shown
 * without them, the order in which the windows are made, and the end when the canvas cannot be
 * allocated. A test first puts sample.gcb and sample.cbb in place and then calls Start(), since
 * the files are taken in during that call. Results are read from shared state, ColorTable and
 * editor.canvas, and from the dialogs the fixture collects. The expected bank comes from the
 * program's own CBB decoder, so these tests judge the loading and not the format.
 */
#include "work/CbbCodec.h"
#include "work/GcbCodec.h"
#include "work/GlobalBlock.h"
#include "MainWindowFixture.h"
#include "windows/LoadWindow.h"
#include "windows/BankCopyWindow.h"
#include "windows/SaveWindow.h"

#include <QTest>

namespace {

// A GCB image whose entry i is (i mod 32) red, (i / 8 mod 32) green, 31 - (i mod 32) blue.
QByteArray SamplePalette()
{
    QByteArray bytes(512, 0);
    for (int i = 0; i < 256; ++i) {
        // Five bits a colour with red lowest, stored low byte first. Entry 1 has red 1, green 0
        // and blue 30, so its word is 1 | 30 << 10 = 0x7801, written as 01 78.
        const int word = (i % 32) | ((i / 8) % 32) << 5 | (31 - i % 32) << 10;
        bytes[2 * i] = static_cast<char>(word & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(word >> 8);
    }
    return bytes;
}

QByteArray SampleTiles(int size)
{
    QByteArray bytes(size, 0);
    // The cast keeps the low byte: byte 20 is 265 - 256 = 9. As 13 is odd, a run of 256 bytes
    // holds each value once.
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    return bytes;
}

// The bank that decoding `image` (zero-padded to 16384 bytes) gives.
std::vector<std::uint8_t> DecodedBank(QByteArray image)
{
    // Callers may pass an image of any length, but the span below reads kCbbFileBytes bytes
    // whatever the image held.
    image = image.left(16384);
    image.append(QByteArray(16384 - image.size(), 0));
    // Decoding goes into the live canvas, so its bytes are kept here and put back below. Without
    // that, the expected pixels would replace the ones under test, as Bank0() may be evaluated
    // after this call. The canvas must already exist, so this belongs after Start().
    std::vector<std::uint8_t> saved(editor.canvas, editor.canvas + kCanvasBytes);
    DecodeCbbBank(0, 0, std::span<const std::uint8_t, kCbbFileBytes>(
                            reinterpret_cast<const std::uint8_t*>(image.constData()), kCbbFileBytes));
    std::vector<std::uint8_t> bank;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) bank.push_back(CanvasPixel(editor.canvas, x, y));
    std::copy(saved.begin(), saved.end(), editor.canvas);
    return bank;
}

std::vector<std::uint8_t> Bank0()
{
    std::vector<std::uint8_t> bank;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) bank.push_back(CanvasPixel(editor.canvas, x, y));
    return bank;
}

using Startup = MainWindowFixture;

TEST_F(Startup, WithoutSampleFilesShowsDefaultPaletteAndBlackBank)
{
    Start();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(form().startupFailed());
    EXPECT_EQ(Bank0(), std::vector<std::uint8_t>(128 * 128, 0));
    const QRgb strip[16] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
                            0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // Samples the middle of each 16-pixel cell; the mask drops the alpha byte, which the expected
    // values leave at zero.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ui().paletteStrip->picture().pixel(8, 16 * i + 8) & 0xFFFFFF, strip[i]) << i;
    // Both panes show bank 0 in black where no grid line runs.
    EXPECT_EQ(WindowPixel({8 + 5, 136 + 5}), 0x000000u);
    EXPECT_EQ(WindowPixel({304 + 5, 136 + 5}), 0x000000u);
}

TEST_F(Startup, SampleFilesFillPaletteAndBankZeroButNotTheSliders)
{
    WriteFile(QStringLiteral("sample.gcb"), SamplePalette());
    WriteFile(QStringLiteral("sample.cbb"), SampleTiles(16384));
    Start();
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // ColorTable keeps red in the lowest byte and blue in the third, with five-bit values widened
    // to eight: 1 gives 8 and 30 gives 247.
    EXPECT_EQ(ColorTable[1], (8u) | (0u << 8) | (247u << 16));  // red 1, green 0, blue 30
    // The file fills entries 0 to 255; the one after them must stay zero.
    EXPECT_EQ(ColorTable[256], 0u);
    EXPECT_EQ(Bank0(), DecodedBank(SampleTiles(16384)));
    for (QLabel* readout : {ui().redValue, ui().greenValue, ui().blueValue}) EXPECT_EQ(readout->text(), QStringLiteral("00"));
    for (QSlider* bar : {ui().redSlider, ui().greenSlider, ui().blueSlider}) EXPECT_EQ(bar->value(), 0);
}

TEST_F(Startup, SampleFilesOfOtherLengths)
{
    const struct {
        int paletteSize;
        int tileSize;
        bool paletteLoaded;
    } cases[] = {
        {511, 100, false},      // short palette: the default stays; short tiles: zero padded
        {513, 16385, true},     // longer files: their first bytes count
        {30000, 30000, true},   // beyond the start-up buffer: its first 20480 bytes
        {0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "palette " << c.paletteSize << ", tiles " << c.tileSize);
        // Each case needs a start of its own, so the fixture is taken down and set up by hand. The
        // calls still pair up: the framework's SetUp precedes the first TearDown here, and its
        // TearDown follows the last SetUp.
        TearDown();
        SetUp();
        // With truncation on, leftJustified gives exactly the asked length: 511 drops the last
        // byte, 513 adds one 'x', and 0 leaves an empty file.
        WriteFile(QStringLiteral("sample.gcb"), SamplePalette().leftJustified(c.paletteSize, 'x', true));
        WriteFile(QStringLiteral("sample.cbb"), SampleTiles(c.tileSize));
        Start();
        EXPECT_TRUE(dialogs.shown.isEmpty());
        // Entry 1 sits in bytes 2 and 3, which the 511-byte file has too, so the default red here
        // shows that a short palette is not loaded up to where it ends.
        EXPECT_EQ(ColorTable[1], c.paletteLoaded ? 0x00F70008u : 0x000000FFu);
        EXPECT_EQ(Bank0(), DecodedBank(SampleTiles(c.tileSize)));
    }
}

TEST_F(Startup, CaptionCarriesTheVersionOnTheMainWindowOnly)
{
    Start();
    const QString title = QStringLiteral("Pixoria for Windows   フリーソフト");
    EXPECT_EQ(form().windowTitle(), title + QStringLiteral("   Version 0.14  [ Mar 31 2000 ]"));
    EXPECT_EQ(windows->load->windowTitle(), title);
    EXPECT_EQ(windows->bankCopy->windowTitle(), title);
    EXPECT_EQ(windows->save->windowTitle(), title);
}

TEST_F(Startup, WindowsAreCreatedInOrderAndOnlyTheMainOneShows)
{
    Start();
    EXPECT_LT(windows->main->creationSerial(), windows->load->creationSerial());
    EXPECT_LT(windows->load->creationSerial(), windows->save->creationSerial());
    EXPECT_LT(windows->save->creationSerial(), windows->bankCopy->creationSerial());
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(windows->load->isVisible());
    EXPECT_FALSE(windows->bankCopy->isVisible());
    EXPECT_FALSE(windows->save->isVisible());
    EXPECT_EQ(form().canvas().size(), QSize(632, 453));
}

// The program makes its hidden windows once the main window has painted, or
// earlier when the main window hands over to one of them.
TEST_F(Startup, HiddenWindowsComeAfterTheFirstPaintOrWhenAskedFor)
{
    windows = std::make_unique<ProgramWindows>(HiddenWindows::AfterFirstPaint);
    EXPECT_EQ(windows->load, nullptr);
    EXPECT_EQ(bankCopyWindow, nullptr);
    form().show();
    // The bank copy window is made last, so once it exists the other two do as well. The macro
    // runs the event loop while it waits, which lets the first paint happen.
    QTRY_VERIFY(windows->bankCopy != nullptr);
    EXPECT_LT(windows->main->creationSerial(), windows->load->creationSerial());
    EXPECT_LT(windows->load->creationSerial(), windows->save->creationSerial());
    EXPECT_LT(windows->save->creationSerial(), windows->bankCopy->creationSerial());
    EXPECT_EQ(bankCopyWindow, windows->bankCopy.get());
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(windows->load->isVisible());
    EXPECT_FALSE(windows->save->isVisible());
    EXPECT_FALSE(windows->bankCopy->isVisible());

    windows = std::make_unique<ProgramWindows>(HiddenWindows::AfterFirstPaint);
    // This second set has not been shown, so no paint can have made its hidden windows; the click
    // itself must make them before it hands over.
    form().copyClicked();
    ASSERT_NE(windows->bankCopy, nullptr);
    EXPECT_LT(windows->save->creationSerial(), windows->bankCopy->creationSerial());
    EXPECT_TRUE(windows->bankCopy->isVisible());
    EXPECT_FALSE(form().isVisible());
}

TEST_F(Startup, FailedCanvasAllocationReportsAndEndsWithoutRendering)
{
    // Armed before the windows are built, because the canvas is allocated during their
    // construction.
    FailNextBlockAllocations(1);
    windows = std::make_unique<ProgramWindows>();
    EXPECT_TRUE(form().startupFailed());
    EXPECT_EQ(editor.canvas, nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].startsWith(QStringLiteral("Pixoriaはグローバルメモリーの取得に失敗しました。\n")));
    EXPECT_TRUE(dialogs.shown[0].endsWith(QStringLiteral("Pixoriaは起動を取止めます。")));
    // Activation and painting find no canvas and draw nothing from it.
    form().show();
    form().activated();
    form().paintWindow();
    EXPECT_EQ(dialogs.shown.size(), 1);
    // The end takes effect once the message loop runs.
    QTimer::singleShot(2000, qApp, [] { QCoreApplication::exit(99); });
    // A failed start ends with exit code 1. The timer is a fallback: if that end never came, the
    // loop would stop after 2 s with 99 and fail the check instead of hanging.
    EXPECT_EQ(QCoreApplication::exec(), 1);
}

}  // namespace
