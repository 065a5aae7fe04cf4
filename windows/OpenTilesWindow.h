#pragma once
// The open-tiles window: tiles of any file at an offset, in a layout of tile
// hardware and an arrangement, shown as they would come into a bank and
// followed at once as the offset steps; taken into a bank, colour words into
// palette entries, and written back into their range (TileRanges.h).

#include "windows/TileRanges.h"
#include "windows/TileStrip.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;

namespace platform {
class ClickLabel;
}

// The colours a preview shows pixel values in: grey levels for `bits` bits
// (values that need more bits in red), or the current palette.
QList<QRgb> PreviewColours(int bits, bool palette);

// A bank's pixels magnified (x1, x2, x4, x8, or to fit its place), with the
// tile grid over them on request. Keys step the offset while it has the
// focus; the pointer says which tile it is over.
class TilePreview : public QWidget {
    Q_OBJECT

public:
    explicit TilePreview(QWidget* parent = nullptr);
    void Show(const BankImage& pixels, int bits, bool palette);
    void Show(const BankImage& pixels, const QList<QRgb>& colours);
    const QImage& image() const { return image_; }
    // Pixels a pixel, or 0 to fit the widget's place.
    void setZoom(int scale);
    int zoom() const { return zoom_; }
    void setGrid(bool shown);

signals:
    // A key asked to move the offset: by bytes, tiles, rows of 16 tiles or
    // banks of 256 tiles (the sign gives the direction), or to an end.
    void stepBytes(int bytes);
    void stepTiles(int tiles);
    void toEnd(bool last);
    // The pointer is over bank tile `tile` (0-255), or over none (-1).
    void pointedAt(int tile);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The picture's place in the widget.
    QRect picturePlace() const;

    QImage image_;
    int zoom_ = 2;
    bool grid_ = false;
};

// Colours as squares in rows of 16, up to 256. Keys step the colour offset
// while it has the focus: a byte, a colour, or 16 colours.
class ColourStrip : public QWidget {
    Q_OBJECT

public:
    explicit ColourStrip(QWidget* parent = nullptr);
    void Show(std::vector<std::uint32_t> colours);
    const std::vector<std::uint32_t>& colours() const { return colours_; }

signals:
    void stepBytes(int bytes);
    void stepColours(int colours);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<std::uint32_t> colours_;
};

// A named place of a file to come back to: its offset with the layout,
// arrangement and colour words' offset it was looked at with.
struct Bookmark {
    QString name;
    QString layout;       // names as typed on the command line
    QString arrangement;
    std::uint64_t offset = 0;
    std::uint64_t coloursOffset = 0;
    QString words = QStringLiteral("bgr15");  // the colour words' format

    bool operator==(const Bookmark&) const = default;
};

// The bookmarks of the file at `path` (absolute), kept in the program's
// settings, in the order they were added.
QList<Bookmark> BookmarksOf(const QString& path);
void KeepBookmarks(const QString& path, const QList<Bookmark>& bookmarks);

class OpenTilesWindow : public QWidget {
    Q_OBJECT

public:
    explicit OpenTilesWindow(QWidget* parent = nullptr);
    ~OpenTilesWindow() override;
    QSize sizeHint() const override;

    // Fills the fields from `request` and shows its range.
    void Open(const TileRangeRequest& request);
    // What the fields ask for now.
    TileRangeRequest Request() const;
    // Moves the offset by `bytes`, stopping at the file's ends.
    void StepOffset(std::int64_t bytes);
    // Moves the colour words' offset by `bytes`, stopping at the file's ends.
    void StepColourOffset(std::int64_t bytes);
    formats::ColourWordFormat wordFormat() const;
    // Shows the window beside the main window with the current bank chosen,
    // on that bank's range when it came from a file.
    void ShowForCurrentBank();
    // The pixels the preview shows, and how many tiles the file held for it.
    const BankImage& previewPixels() const { return pixels_; }
    int previewTiles() const { return previewTiles_; }
    const TileRangeFile* file() const { return file_.get(); }

    QLineEdit* fileEdit;
    QPushButton* chooseButton;
    QComboBox* layoutBox;
    QLineEdit* offsetEdit;
    QLabel* offsetHex;
    QSpinBox* tilesBox;
    QComboBox* arrangementBox;
    QComboBox* bankBox;
    QRadioButton* greyButton;
    QRadioButton* paletteButton;
    QRadioButton* fileColoursButton;  // the file's colour words from the colour offset
    QSpinBox* paletteRowBox;          // which row of the file's colours 2 and 4 bit tiles take
    QComboBox* zoomBox;
    QCheckBox* gridBox;
    QLabel* pointerLabel;             // the tile and offset under the pointer
    TileStrip* overview;              // the whole file, one sampled tile a cell
    TileStrip* closeView;             // the tiles around the preview's place
    TilePreview* preview;
    QScrollArea* previewScroll;
    QLabel* statusLabel;
    QLabel* sourceLabel;
    QPushButton* takeButton;
    QPushButton* writeBackButton;
    QPushButton* closeButton;
    QLineEdit* wordsOffsetEdit;
    QLabel* wordsOffsetHex;
    QComboBox* wordFormatBox;  // the consoles' colour words
    QSpinBox* firstEntryBox;
    QSpinBox* coloursBox;
    ColourStrip* strip;
    QPushButton* takeColoursButton;
    QComboBox* bookmarkBox;
    QPushButton* addBookmarkButton;  // Ctrl+B

private:
    void chooseFile();
    void fileChanged();
    void layoutTyped();
    void arrangementTyped();
    void showArrangement(formats::TileArrangement arrangement);
    void refresh();
    void refreshColours();
    void take();
    void takeColours();
    void writeBack();
    void showSource();
    std::uint64_t offset() const;
    void setOffset(std::uint64_t offset);
    // The colours pixel values show in, by the chosen colouring.
    QList<QRgb> shownColours(int bits) const;
    // Whether the strips show tiles of the file in this layout.
    bool stripsShow(formats::TileLayout layout) const;
    OverviewPlan overviewPlanFor(const TileRangeRequest& request) const;
    void refreshOverview(const TileRangeRequest& request, const QList<QRgb>& colours);
    void refreshCloseView(const TileRangeRequest& request, const QList<QRgb>& colours);
    void markOverview(const TileRangeRequest& request);
    void overviewPicked(int cell);
    void closeViewPicked(int cell);
    void showPointed(int bankTile);
    void zoomChosen();
    void addBookmark();
    void listBookmarks();
    void goToBookmark(int index);

protected:
    // Escape closes the window (an open list takes its own Escape first).
    void keyPressEvent(QKeyEvent* event) override;
    // Coming back to the window, the Bank field follows a bank chosen in the
    // main window meanwhile.
    void changeEvent(QEvent* event) override;
    // The range shown is kept in the settings (LastRangeLooked).
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<TileRangeFile> file_;
    QString openPath_;
    BankImage pixels_{};
    int previewTiles_ = 0;
    OverviewPlan overviewPlan_{};
    std::uint64_t closeViewStart_ = 0;
    QWidget* content_ = nullptr;  // everything but the buttons, in a scroll area
    int fileSerial_ = 0;      // counts the files opened
    int overviewSerial_ = 0;  // the one the overview shows
    QTimer overviewTimer_;                         // samples the file anew after byte steps
    QString lastFolder_;  // where Browse starts
    int seenBank_ = 0;    // the main window's current bank when last looked at
};

// The range the window showed when it was last closed, in this run or an
// earlier one; nothing before the first.
std::optional<TileRangeRequest> LastRangeLooked();

// The one open-tiles window of the program, made on first use over the main
// window (Ctrl+Shift+O, the command line).
OpenTilesWindow& TheOpenTilesWindow();
// Shows it as its fields stand (the command line fills them first).
void ShowOpenTilesWindow();
// Puts `window` right of the main window where it covers neither pane: the
// main window moves left when there is no room, and the window narrows.
void PlaceBesideMainWindow(QWidget& window);

// Each bank label's tooltip tells where its bank came from (BankSourceText),
// asked when the tooltip shows; a bank from no file's range has none.
void ShowBankSourcesAsTooltips(std::span<platform::ClickLabel* const> bankLabels);

// An offset typed as decimal or 0x hexadecimal; nothing when it is neither.
std::optional<std::uint64_t> ParseOffset(const QString& text);
