/*
 * Opens a list of files into the picture canvas and ColorTable, each as tile banks, a palette or
 * an indexed PNG that brings both. OpenOne settles the kind from the first bytes, then the size,
 * with the suffix for what the size leaves open, and passes a PNG to OpenPng. Both report through
 * Opened, from which OpenFiles shows a failure message or moves on to the next free bank. The
 * canvas must exist beforehand, and the whole list ends in a single history step and one refresh.
 */
#include "OpenFiles.h"

#include "CbbCodec.h"
#include "Conversions.h"
#include "Editing.h"
#include "EditorState.h"
#include "FileIo.h"
#include "GcbCodec.h"
#include "History.h"
#include "IndexedPng.h"
#include "InputError.h"
#include "Messages.h"
#include "PictureCanvas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// Banks are numbered 0 to 7; a bank number equal to kBanks means that none is free.
constexpr int kBanks = 8;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The text arrives in a variable, which the translation tools cannot collect, so callers mark
// their literals with QT_TRANSLATE_NOOP under the same context.
QString Text(const char* text)
{
    return QCoreApplication::translate("OpenFiles", text);
}

// The pointer is valid only while the byte array lives unchanged.
const std::uint8_t* Bytes(const QByteArray& bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

// What opening one file did to the canvas and palette, or why it could not.
struct Opened {
    bool ok = false;
    bool paletteKind = false;  // for the failure message
    // 1 for a single bank, kBanks for a sheet, 0 for a palette file or a failure.
    int banksTaken = 0;
    QString reason;
};

Opened Refused(bool paletteKind, const QString& reason)
{
    return {false, paletteKind, 0, reason};
}

// The fixed-length span is made without a length check, so `bytes` must hold at least
// kCbbFileBytes.
void WriteBank(int bank, const std::uint8_t* bytes)
{
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    DecodeCbbBank(r.left, r.top, std::span<const std::uint8_t, kCbbFileBytes>(bytes, kCbbFileBytes));
    MarkBankSaved(bank);
}

// Bank pixels from `pixels` (rows of `stride` bytes) at (x0, y0).
void WriteBankPixels(int bank, const std::uint8_t* pixels, int stride, int x0, int y0)
{
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    // Rows are copied one by one because source and canvas rows differ in length. With stride 512,
    // x0 = 256 and y0 = 128, the first row starts at byte 128 * 512 + 256 = 65792.
    for (int y = 0; y < 128; ++y)
        std::memcpy(&CanvasPixel(editor.canvas, r.left, r.top + y),
                    pixels + static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(stride) + x0, 128);
    MarkBankSaved(bank);
}

// The PNG's palette as the editor's colours, exactly; entries beyond it black.
void WritePalette(const std::vector<std::uint32_t>& palette)
{
    // The top byte is cleared. A palette of 16 entries also blackens colours 16 to 255 for the
    // banks that this file did not fill.
    for (std::size_t i = 0; i < 256; ++i) ColorTable[i] = i < palette.size() ? palette[i] & 0x00FFFFFFu : 0;
    MarkPaletteSaved();
}

// The bytes 00 00 02 00 give 512. Each is widened to unsigned first, since shifting a promoted int
// by 24 could reach its sign bit.
std::uint32_t BigEndian32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | static_cast<std::uint32_t>(at[3]);
}

Opened OpenPng(const QByteArray& file, int bank)
{
    // The header chunk says the size and the colour type before anything is decoded.
    if (file.size() < 33) return Refused(false, Text(QT_TRANSLATE_NOOP("OpenFiles", "PNGとして短すぎます。")));
    // The 8-byte signature and the 25-byte header chunk make the 33 bytes required above. Width
    // starts at byte 16, after the signature, chunk length and chunk type; height follows at 20,
    // and the colour type is byte 25, where 3 means indexed.
    const std::uint8_t* header = Bytes(file) + 16;
    const std::uint32_t width = BigEndian32(header);
    const std::uint32_t height = BigEndian32(header + 4);
    if (header[9] != 3) return Refused(false, Text(QT_TRANSLATE_NOOP("OpenFiles", "インデックスカラー（パレット）のPNGではありません。")));
    const bool sheet = width == formats::kSheetWidth && height == formats::kSheetHeight;
    if (!sheet && !(width == 128 && height == 128))
        return Refused(false, Text(QT_TRANSLATE_NOOP("OpenFiles", "PNGの大きさが 128x128 でも 512x256 でもありません（%1x%2）。")).arg(width).arg(height));
    // A sheet fills all the banks whatever `bank` says, so only a single picture needs a free one.
    if (!sheet && bank >= kBanks) return Refused(false, Text(QT_TRANSLATE_NOOP("OpenFiles", "空いているバンクがありません。")));
    try {
        // The casts lose nothing, as only the two accepted sizes get this far.
        const formats::IndexedImage image = formats::ReadIndexedPng(
            std::span(Bytes(file), static_cast<std::size_t>(file.size())), static_cast<int>(width), static_cast<int>(height));
        // Reading and this check come before the first write, so a PNG that ends in the catch
        // below leaves canvas and palette as they were.
        formats::RequireIndicesInPalette(image, 0, 0, image.width, image.height);
        if (sheet) {
            // Banks lie four across and two down: bank 6 is taken from x = 256, y = 128.
            for (int b = 0; b < kBanks; ++b)
                WriteBankPixels(b, image.pixels.data(), formats::kSheetWidth, (b % 4) * 128, (b / 4) * 128);
        } else {
            WriteBankPixels(bank, image.pixels.data(), 128, 0, 0);
        }
        // The whole palette is replaced even for a single bank, so of several PNGs the last one's
        // colours remain.
        WritePalette(image.palette);
        return {true, false, sheet ? kBanks : 1, {}};
    } catch (const formats::InputError& error) {
        return Refused(false, Text(QT_TRANSLATE_NOOP("OpenFiles", "PNGとして読めません（%1）。")).arg(QString::fromStdString(
                                   formats::Printable(error.place.empty() ? error.what() : error.place + ": " + error.what()))));
    }
}

Opened OpenOne(const QString& path, int bank)
{
    const QFileInfo info(path);
    const bool namedPalette = info.suffix().compare(QLatin1String("gcb"), Qt::CaseInsensitive) == 0;
    const bool namedBank = info.suffix().compare(QLatin1String("cbb"), Qt::CaseInsensitive) == 0;
    if (!info.exists()) return Refused(namedPalette, Text(QT_TRANSLATE_NOOP("OpenFiles", "ファイルがありません。")));
    if (!info.isFile()) return Refused(namedPalette, Text(QT_TRANSLATE_NOOP("OpenFiles", "通常のファイルではありません。")));
    const qint64 size = info.size();

    const auto head = platform::ReadFileBounded(path, kPngSignature.size());
    if (!head) return Refused(namedPalette, Text(QT_TRANSLATE_NOOP("OpenFiles", "読み込めません。")));
    // A file shorter than the signature gives a shorter head; the size test keeps the comparison
    // inside it.
    if (head->size() == static_cast<qsizetype>(kPngSignature.size()) &&
        std::equal(kPngSignature.begin(), kPngSignature.end(), Bytes(*head))) {
        // One byte more than the limit is requested, so that a file over it can be told from one
        // exactly at it.
        const auto file = platform::ReadFileBounded(path, formats::kPngInputLimit + 1);
        if (!file) return Refused(false, Text(QT_TRANSLATE_NOOP("OpenFiles", "読み込めません。")));
        if (static_cast<std::size_t>(file->size()) > formats::kPngInputLimit)
            return Refused(false, Text(QT_TRANSLATE_NOOP("OpenFiles", "PNGとして大きすぎます。")));
        return OpenPng(*file, bank);
    }
    if (head->startsWith("BM")) return Refused(namedPalette, Text(QT_TRANSLATE_NOOP("OpenFiles", "ビットマップ（BMP）はバンクとしてもパレットとしても読めません。")));

    // The exact size beats the name: 512 bytes are a palette even when called .cbb. A longer file
    // counts only as .gcb, and its first 512 bytes are used.
    const bool palette = size == static_cast<qint64>(kGcbFileBytes) || (namedPalette && size >= static_cast<qint64>(kGcbFileBytes));
    // Likewise a 20000-byte .cbb gives its first 16384 bytes, while the same file under another
    // name is refused.
    const bool tiles = !palette && (size == static_cast<qint64>(kCbbFileBytes) || (namedBank && size >= static_cast<qint64>(kCbbFileBytes)));
    if (!palette && !tiles) {
        const qint64 needed = namedPalette ? static_cast<qint64>(kGcbFileBytes) : static_cast<qint64>(kCbbFileBytes);
        // A 600-byte .cbb is called too short, but 600 bytes under an unrelated name are neither
        // kind, as they exceed a palette.
        if (size < needed && (namedPalette || namedBank || size < static_cast<qint64>(kGcbFileBytes)))
            return Refused(namedPalette, Text(QT_TRANSLATE_NOOP("OpenFiles", "短すぎます（%1 バイト）。")).arg(size));
        return Refused(namedPalette,
                       Text(QT_TRANSLATE_NOOP("OpenFiles", "タイルバンク（16384 バイト）でもパレット（512 バイト）でもありません（%1 バイト）。")).arg(size));
    }
    // A palette needs no bank, so it still opens when all are taken.
    if (tiles && bank >= kBanks) return Refused(false, Text(QT_TRANSLATE_NOOP("OpenFiles", "空いているバンクがありません。")));
    const auto bytes = platform::ReadFilePrefix(path, palette ? kGcbFileBytes : kCbbFileBytes);
    if (!bytes) return Refused(palette, Text(QT_TRANSLATE_NOOP("OpenFiles", "読み込めません。")));
    if (palette) {
        DecodeGcbPalette(std::span<const std::uint8_t, kGcbFileBytes>(Bytes(*bytes), kGcbFileBytes));
        MarkPaletteSaved();
        return {true, true, 0, {}};
    }
    WriteBank(bank, Bytes(*bytes));
    return {true, false, 1, {}};
}

// The load window's text for the file's kind, then "NAME: REASON".
QString OpenFailureMessage(const QString& path, bool palette, const QString& reason)
{
    const QString kind = palette ? QCoreApplication::translate("TForm2", "ＧＣＢファイルの読込に失敗しました。")
                                 : QCoreApplication::translate("TForm2", "ＣＢＢファイルの読込に失敗しました。");
    return kind + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

}  // namespace

// Returns how many files were opened. A failed file shows its message and uses up no bank, and the
// rest are still tried.
int OpenFiles(const QStringList& paths, int firstBank)
{
    if (paths.isEmpty() || !editor.canvas) return 0;
    // The upper bound kBanks is allowed on purpose: palettes and sheets still open from there.
    int bank = std::clamp(firstBank, 0, kBanks);
    int opened = 0;
    for (const QString& path : paths) {
        const Opened result = OpenOne(path, bank);
        if (!result.ok) {
            platform::ShowMessage(OpenFailureMessage(path, result.paletteKind, result.reason));
            continue;
        }
        ++opened;
        // A sheet leaves no bank free, wherever it started. Single banks count up: from 6, two
        // files fill 6 and 7 and a third is refused.
        bank = result.banksTaken == kBanks ? kBanks : bank + result.banksTaken;
    }
    // All the files of one command line or one drop are one step.
    RecordHistoryStep();
    // Reached even when every file failed, since the loop only skips those.
    ShowWorkAnew();
    return opened;
}
