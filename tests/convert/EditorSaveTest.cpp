// The converter and the editor's save write the same bytes for the same
// picture. The editor's side is the save window's own file routines.

#include "ConvertFixture.h"

#include "BankFiles.h"
#include "CanvasFixture.h"
#include "CbbCodec.h"

#include <QImage>

#include <cstdlib>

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

}  // namespace
