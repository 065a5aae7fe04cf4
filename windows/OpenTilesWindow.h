#pragma once
// The open-tiles window: tiles of any file at an offset, in a layout of tile
// hardware and an arrangement, shown as they would come into a bank and
// followed at once as the offset steps; taken into a bank, colour words into
// palette entries, and written back into their range (TileRanges.h).

#include "windows/TileRanges.h"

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
class QSpinBox;

namespace platform {
class ClickLabel;
}

// A bank's pixels at twice their size, in a grey ramp of the layout's values
// or in the current palette. Keys step the offset while it has the focus.
class TilePreview : public QWidget {
    Q_OBJECT

public:
    explicit TilePreview(QWidget* parent = nullptr);
    // Shows `pixels`: grey levels for `bits` bits, or the palette; pixels
    // whose value needs more bits than `bits` show in red on the grey ramp.
    void Show(const BankImage& pixels, int bits, bool palette);
    const QImage& image() const { return image_; }

signals:
    // A key asked to move the offset: by bytes, tiles, rows of 16 tiles or
    // banks of 256 tiles (the sign gives the direction), or to an end.
    void stepBytes(int bytes);
    void stepTiles(int tiles);
    void toEnd(bool last);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

// Colours as a strip of small squares.
class ColourStrip : public QWidget {
public:
    explicit ColourStrip(QWidget* parent = nullptr);
    void Show(std::vector<std::uint32_t> colours);
    const std::vector<std::uint32_t>& colours() const { return colours_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::uint32_t> colours_;
};

class OpenTilesWindow : public QWidget {
    Q_OBJECT

public:
    explicit OpenTilesWindow(QWidget* parent = nullptr);
    ~OpenTilesWindow() override;

    // Fills the fields from `request` and shows its range.
    void Open(const TileRangeRequest& request);
    // What the fields ask for now.
    TileRangeRequest Request() const;
    // Moves the offset by `bytes`, stopping at the file's ends.
    void StepOffset(std::int64_t bytes);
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
    TilePreview* preview;
    QLabel* statusLabel;
    QLabel* sourceLabel;
    QPushButton* takeButton;
    QPushButton* writeBackButton;
    QPushButton* closeButton;
    QLineEdit* wordsOffsetEdit;
    QSpinBox* firstEntryBox;
    QSpinBox* coloursBox;
    ColourStrip* strip;
    QPushButton* takeColoursButton;

private:
    void chooseFile();
    void fileChanged();
    void layoutTyped();
    void refresh();
    void refreshColours();
    void take();
    void takeColours();
    void writeBack();
    void showSource();
    std::uint64_t offset() const;
    void setOffset(std::uint64_t offset);

    std::unique_ptr<TileRangeFile> file_;
    QString openPath_;
    BankImage pixels_{};
    int previewTiles_ = 0;
};

// The one open-tiles window of the program, made on first use over the main
// window (Ctrl+Shift+O, the command line).
OpenTilesWindow& TheOpenTilesWindow();
void ShowOpenTilesWindow();

// Each bank label's tooltip tells where its bank came from (BankSourceText),
// asked when the tooltip shows; a bank from no file's range has none.
void ShowBankSourcesAsTooltips(std::span<platform::ClickLabel* const> bankLabels);

// An offset typed as decimal or 0x hexadecimal; nothing when it is neither.
std::optional<std::uint64_t> ParseOffset(const QString& text);
