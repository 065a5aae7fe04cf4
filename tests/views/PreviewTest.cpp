// The animated preview box on the real main window: the sprite window's
// turns, the background's wrap, the colour key, frames while hidden, and
// pictures palettised or refused.
#include "MainWindowFixture.h"
#include "platform/Surfaces.h"
#include "views/Preview.h"

#include <QCoreApplication>
#include <QFile>

#include <vector>

namespace {

constexpr QPoint kBox{80, 3};
constexpr int kSpriteColumn = 100;  // sprite columns from here on are opaque

// Background column x and sprite row r, each as its own colour; the sprite is
// pure green, the transparent colour, left of kSpriteColumn.
QRgb BackgroundColour(int x) { return qRgb(x % 256, x / 256 * 60, 10); }
QRgb SpriteColour(int row) { return qRgb(row % 256, 20, 100 + row / 256 * 40); }

class Preview : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QImage back(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) back.setPixel(x, y, BackgroundColour(x));
        ASSERT_TRUE(back.save(dir.filePath(QStringLiteral("back.bmp")), "BMP"));
        QImage sprites(600, 800, QImage::Format_RGB32);
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 600; ++x) sprites.setPixel(x, y, x < kSpriteColumn ? qRgb(0, 255, 0) : SpriteColour(y));
        ASSERT_TRUE(sprites.save(dir.filePath(QStringLiteral("sample.bmp")), "BMP"));
        Start();
        form().previewTimer.stop();
    }

    QRgb Box(int x, int y) { return WindowPixel(kBox + QPoint(x, y)); }
    void Frame() { form().previewTick(); }
};

TEST_F(Preview, SpriteWindowTurnsWithTwoFramesOnEachEnd)
{
    const struct {
        int spriteY, spriteStep;
        std::vector<int> rows;  // top sprite row shown by each following frame
    } cases[] = {{318, 1, {318, 319, 320, 320, 319, 318}}, {2, -1, {2, 1, 0, 0, 1, 2}}};
    for (const auto& c : cases) {
        editor.spriteY = c.spriteY;
        editor.spriteStep = c.spriteStep;
        for (const int row : c.rows) {
            Frame();
            EXPECT_EQ(Box(kSpriteColumn, 0), SpriteColour(row) & 0xFFFFFF) << "from " << c.spriteY;
            EXPECT_EQ(Box(kSpriteColumn, 127), SpriteColour(row + 127) & 0xFFFFFF) << "from " << c.spriteY;
        }
    }
}

TEST_F(Preview, BackgroundWrapsAfterColumn639AndShowsThroughPureGreen)
{
    const struct {
        int scrollX;
        int columnAt0, columnAt1, columnAt99;  // background columns shown at box x 0, 1 and 99
        int nextScrollX;
    } cases[] = {{638, 638, 639, 97, 639}, {639, 639, 0, 98, 0}, {0, 0, 1, 99, 1}};
    for (const auto& c : cases) {
        editor.scrollX = c.scrollX;
        editor.spriteY = 200;
        editor.spriteStep = 1;
        Frame();
        EXPECT_EQ(Box(0, 40), BackgroundColour(c.columnAt0) & 0xFFFFFF) << c.scrollX;
        EXPECT_EQ(Box(1, 40), BackgroundColour(c.columnAt1) & 0xFFFFFF) << c.scrollX;
        // Pure green sprite pixels let the background through; others cover it.
        EXPECT_EQ(Box(kSpriteColumn - 1, 40), BackgroundColour(c.columnAt99) & 0xFFFFFF) << c.scrollX;
        EXPECT_EQ(Box(kSpriteColumn, 40), SpriteColour(200 + 40) & 0xFFFFFF) << c.scrollX;
        EXPECT_EQ(editor.scrollX, c.nextScrollX);
    }
}

TEST_F(Preview, HiddenWindowAdvancesWithoutDrawing)
{
    Frame();
    form().hide();
    const QImage shown = form().canvas().copy();
    const int scrollX = editor.scrollX;
    const int spriteY = editor.spriteY;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(editor.scrollX, scrollX + 5);
    EXPECT_EQ(editor.spriteY, spriteY + 5);
    EXPECT_EQ(form().canvas(), shown);
    form().show();
}

}  // namespace

namespace {

// Composed frames against what Qt's reading of the picture files composes:
// the sprite's pixel, or the background's where the sprite is pure green.
class PicturePreview : public MainWindowFixture {
protected:
    void SavePictures(const QImage& sprites, const QImage& back)
    {
        ASSERT_TRUE(sprites.save(dir.filePath(QStringLiteral("sample.bmp")), "BMP"));
        ASSERT_TRUE(back.save(dir.filePath(QStringLiteral("back.bmp")), "BMP"));
        spritesSeen = QImage(dir.filePath(QStringLiteral("sample.bmp"))).convertToFormat(QImage::Format_RGB32);
        backSeen = QImage(dir.filePath(QStringLiteral("back.bmp"))).convertToFormat(QImage::Format_RGB32);
    }

    // Composes the frame for `scrollX` and `spriteY` and compares the box.
    void ExpectFrame(int scrollX, int spriteY)
    {
        editor.scrollX = scrollX;
        editor.spriteY = spriteY;
        editor.spriteStep = 1;
        form().previewTick();
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                const QRgb sprite = spritesSeen.pixel(x, spriteY + y);
                const QRgb expected = sprite == qRgb(0, 255, 0) ? backSeen.pixel((scrollX + x) % 640, y) : sprite;
                ASSERT_EQ(WindowPixel(kBox + QPoint(x, y)), expected & 0xFFFFFF)
                    << x << "," << y << " at " << scrollX << ", " << spriteY;
            }
        }
    }

    QImage spritesSeen, backSeen;
};

// Palettised pictures, as the build makes the sprite layer (4 bits a pixel)
// and as users may give both: every frame shows what Qt's reading of the same
// files composes, pure green letting the background through wherever the
// table holds it (here at two indices), and the palette is the file's table.
class PalettisedPreview : public PicturePreview {
protected:
    void SetUp() override
    {
        PicturePreview::SetUp();
        QList<QRgb> spriteTable{qRgb(0, 255, 0), qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                                qRgb(250, 250, 0), qRgb(0, 255, 0), qRgb(90, 90, 90)};
        QImage sprites(600, 800, QImage::Format_Indexed8);
        sprites.setColorTable(spriteTable);
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 600; ++x) sprites.setPixel(x, y, static_cast<uint>((x / 3 + y / 5) % 7));
        QList<QRgb> backTable;
        for (int i = 0; i < 200; ++i) backTable.append(qRgb(i, 255 - i, (i * 7) % 256));
        QImage back(640, 480, QImage::Format_Indexed8);
        back.setColorTable(backTable);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) back.setPixel(x, y, static_cast<uint>((x + 3 * y) % 200));
        SavePictures(sprites, back);
        ASSERT_EQ(QImage(dir.filePath(QStringLiteral("sample.bmp"))).colorTable(), spriteTable);
        Start();
        form().previewTimer.stop();
    }
};

TEST_F(PalettisedPreview, FramesShowWhatQtsReadingComposedAndThePaletteIsTheFilesTable)
{
    const QList<QRgb> table = QImage(dir.filePath(QStringLiteral("sample.bmp"))).colorTable();
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(editor.previewPalette->entries[i], i < 7 ? table[static_cast<qsizetype>(i)] : 0u) << i;
    ExpectFrame(0, 0);
    ExpectFrame(639, 320);
    ExpectFrame(400, 17);
}

// The start decodes only the rows of the pictures that the first frame
// shows and the rest after the first paint; whatever comes first, every frame
// shows the whole pictures, and a picture whose file is cut short in between
// is left out like a missing one.
class PicturesFinishedLater : public PicturePreview {
protected:
    void SetUp() override
    {
        PicturePreview::SetUp();
        // Every pixel its own colour, so that a wrong row shows; 24-bit
        // bottom-up rows as the build makes the background.
        QImage sprites(600, 800, QImage::Format_RGB32);
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 600; ++x)
                sprites.setPixel(x, y, (x + y) % 5 == 0 ? qRgb(0, 255, 0) : qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
        QImage back(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) back.setPixel(x, y, qRgb(y % 256, x % 256, 128 + (x / 256) * 16 + y / 256));
        SavePictures(sprites, back);
        Start(HiddenWindows::AfterFirstPaint);
        form().previewTimer.stop();
    }
};

TEST_F(PicturesFinishedLater, FramesShowTheWholePicturesWhicheverComesFirst)
{
    ExpectFrame(0, 0);
    ExpectFrame(5, 200);  // sprite rows the start did not decode
    ExpectFrame(639, 320);
    QCoreApplication::processEvents();  // after the first paint: the rest
    QCoreApplication::processEvents();
    ASSERT_NE(editor.spriteSurface, nullptr);
    ASSERT_NE(editor.backgroundSurface, nullptr);
    EXPECT_EQ(editor.spriteSurface->image().convertToFormat(QImage::Format_RGB32), spritesSeen);
    EXPECT_EQ(editor.backgroundSurface->image().convertToFormat(QImage::Format_RGB32), backSeen);
    ExpectFrame(300, 100);
}

TEST_F(PicturesFinishedLater, APictureCutShortBeforeItsRestIsLeftOut)
{
    ASSERT_TRUE(QFile::resize(dir.filePath(QStringLiteral("back.bmp")), 54 + 640 * 3 * 100));
    FinishPreviewPictures();
    EXPECT_EQ(editor.backgroundSurface, nullptr);
    ASSERT_NE(editor.spriteSurface, nullptr);
    EXPECT_EQ(editor.spriteSurface->image().convertToFormat(QImage::Format_RGB32), spritesSeen);
    form().previewTick();  // frames still run, drawing what there is
}

}  // namespace

namespace {

class RefusedPreviewPictures : public MainWindowFixture {};

// Pictures the reader does not take are left out, as missing ones are: a
// background cut short before its pixels end, a PNG under the sprite's name.
TEST_F(RefusedPreviewPictures, AreLeftOutAndTheRestStarts)
{
    QImage back(640, 480, QImage::Format_RGB32);
    back.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(back.save(dir.filePath(QStringLiteral("whole.bmp")), "BMP"));
    QFile whole(dir.filePath(QStringLiteral("whole.bmp")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    WriteFile(QStringLiteral("back.bmp"), whole.read(whole.size() - 1));
    QImage sprites(600, 800, QImage::Format_Indexed8);
    sprites.setColorTable({qRgb(0, 255, 0), qRgb(1, 2, 3)});
    sprites.fill(1);
    ASSERT_TRUE(sprites.save(dir.filePath(QStringLiteral("sample.bmp")), "PNG"));
    Start();
    EXPECT_EQ(editor.backgroundSurface, nullptr);
    EXPECT_EQ(editor.spriteSurface, nullptr);
    EXPECT_EQ(editor.previewPalette, nullptr);
    EXPECT_NE(editor.backBuffer, nullptr);
    form().previewTick();  // frames still run, drawing what there is
}

}  // namespace
