#include "windows/TileRanges.h"

#include "formats/GcbFormat.h"
#include "incoming/IncomingFiles.h"
#include "platform/Messages.h"
#include "views/Panes.h"
#include "work/EditorState.h"
#include "work/History.h"
#include "work/PictureCanvas.h"
#include "work/TileSources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("TileRanges", text);
}

std::string Local(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

QString Shown(const std::string& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

// The tiles of `tiles` that the file holds whole from `offset`; cbb keeps
// every tile in one bank-sized block, so it holds all of them or none.
int TilesHeld(formats::TileLayout layout, std::uint64_t size, std::uint64_t offset, int tiles)
{
    const std::uint64_t one = formats::TileRangeBytes(layout, 1);
    if (offset >= size || size - offset < one) return 0;
    if (layout == formats::TileLayout::Cbb) return tiles;
    return static_cast<int>(std::min<std::uint64_t>((size - offset) / one, static_cast<std::uint64_t>(tiles)));
}

QString FailureText(const files::PatchFailure& failure)
{
    using Kind = files::PatchFailure::Kind;
    switch (failure.kind) {
    case Kind::Busy: return Text(QT_TRANSLATE_NOOP("TileRanges", "ほかのプログラムが書き込み中です。しばらくしてからもう一度お試しください。"));
    case Kind::Changed: return Text(QT_TRANSLATE_NOOP("TileRanges", "読み込んでからディスク上で変更されています。"));
    case Kind::NotRegular: return Text(QT_TRANSLATE_NOOP("TileRanges", "通常のファイルではありません。"));
    case Kind::Folder: return Text(QT_TRANSLATE_NOOP("TileRanges", "フォルダです。"));
    case Kind::Read:
        if (failure.error == 0) return Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルが範囲の途中で終わっています。"));
        break;
    default: break;
    }
    return QString::fromLocal8Bit(std::strerror(failure.error));
}

// The bank's pixels as the canvas holds them.
BankImage BankPixels(int bank)
{
    BankImage pixels;
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    for (int y = 0; y < kBankSide; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * kBankSide], &CanvasPixel(editor.canvas, r.left, r.top + y), kBankSide);
    return pixels;
}

// Asks what to do with pixels the layout cannot hold: true to write their
// low bits, false to go back (nothing written).
bool KeepLowBits(const BankSource& source, const formats::WidePixels& wide, int bank)
{
    QStringList listed;
    for (const formats::WidePixel& p : wide.first)
        listed.append(Text(QT_TRANSLATE_NOOP("TileRanges", "タイル %1、x %2、y %3：値 %4"))
                          .arg(p.tile)
                          .arg(p.x)
                          .arg(p.y)
                          .arg(p.value));
    if (wide.count > wide.first.size()) listed.append(QStringLiteral("…"));
    const formats::TileLayoutInfo& info = formats::LayoutInfo(source.layout);
    const QString text =
        Text(QT_TRANSLATE_NOOP("TileRanges", "BANK%1 の %2 個の点は、%3 の %4 ビット（値 0〜%5）に収まりません。\n%6"))
            .arg(bank)
            .arg(wide.count)
            .arg(QString::fromLatin1(info.name))
            .arg(info.bits)
            .arg((1 << info.bits) - 1)
            .arg(listed.join(QLatin1Char('\n')));
    return platform::Dialogs().AskChoice(text, {Text(QT_TRANSLATE_NOOP("TileRanges", "下位ビットを残して書き込む")),
                                                Text(QT_TRANSLATE_NOOP("TileRanges", "戻って直す"))}) == 0;
}

// Asks about a file changed on disk since it was read: true to reload the
// range, false to keep the work (nothing written).
bool ReloadChanged(const std::string& path)
{
    const QString text = Text(QT_TRANSLATE_NOOP("TileRanges", "%1 は、読み込んでからディスク上で変更されています。\n"
                                                              "読み込み直すと、このバンクの変更は失われます。"))
                             .arg(Shown(path));
    return platform::Dialogs().AskChoice(text, {Text(QT_TRANSLATE_NOOP("TileRanges", "読み込み直す")),
                                                Text(QT_TRANSLATE_NOOP("TileRanges", "作業を残す（書き込まない）"))}) == 0;
}

void ShowWriteFailure(const std::string& path, const files::PatchFailure& failure)
{
    platform::ShowMessage(Text(QT_TRANSLATE_NOOP("TileRanges", "%1 に書き戻せませんでした。\n%2"))
                              .arg(Shown(path), FailureText(failure)));
}

struct RangeTooShort : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Patches one range; the stamp of the file afterwards, or nothing (shown).
std::optional<files::FileStamp> Patch(const std::string& path, const files::FileStamp& expected, files::PatchRange range,
                                      const std::function<void(std::span<std::uint8_t>)>& patch, bool& changedOnDisk)
{
    files::PatchReport report;
    files::PatchOptions options;
    options.expected = expected;
    options.report = &report;
    options.lockWait = std::chrono::milliseconds(2000);
    std::optional<files::PatchFailure> failure;
    try {
        failure = files::PatchFile(
            path,
            [&](std::uint64_t size) {
                if (range.offset > size || range.length > size - range.offset) throw RangeTooShort("short");
                return range;
            },
            patch, options);
    } catch (const RangeTooShort&) {
        failure = files::PatchFailure{files::PatchFailure::Kind::Read, 0, {}};
    }
    if (!failure) return report.after;
    if (failure->kind == files::PatchFailure::Kind::Changed) {
        changedOnDisk = true;
        return std::nullopt;
    }
    ShowWriteFailure(path, *failure);
    return std::nullopt;
}

// Our own write changed the file: every other range of it that was read
// from the same file as it stood takes its new stamp, so that writing back a
// second bank of one game image is not taken for a change made by another.
void CarryStamp(const files::FileStamp& before, const files::FileStamp& after)
{
    for (std::optional<BankSource>& source : tileSources.banks)
        if (source && source->stamp == before) source->stamp = after;
    if (tileSources.palette && tileSources.palette->stamp == before) tileSources.palette->stamp = after;
}

bool WriteBackBank(int bank, BankSource source)
{
    const BankImage pixels = BankPixels(bank);
    BankImage fileOrder;
    formats::BankInFileOrder(source.arrangement, pixels.data(), kBankSide, fileOrder.data());
    const formats::WidePixels wide = formats::FindWidePixels(source.layout, fileOrder.data(), kBankSide, source.tiles);
    if (wide.count > 0 && !KeepLowBits(source, wide, bank)) return false;
    bool changedOnDisk = false;
    const files::PatchRange range{source.offset, formats::TileRangeBytes(source.layout, source.tiles)};
    const auto after = Patch(source.path, source.stamp, range, [&](std::span<std::uint8_t> bytes) {
        formats::EncodeArrangedTiles(source.layout, source.arrangement, pixels.data(), kBankSide, source.tiles, bytes);
    }, changedOnDisk);
    if (changedOnDisk) {
        if (ReloadChanged(source.path)) {
            TakeTileRange(TileRangeRequest{Shown(source.path), source.layout, source.arrangement, source.offset,
                                           source.tiles, bank});
        }
        return false;
    }
    if (!after) return false;
    CarryStamp(source.stamp, *after);
    source.stamp = *after;
    tileSources.banks[static_cast<std::size_t>(bank)] = source;
    MarkBankSaved(bank);
    return true;
}

bool WriteBackPalette(PaletteSource source)
{
    bool changedOnDisk = false;
    const files::PatchRange range{source.offset, 2 * static_cast<std::size_t>(source.count)};
    const auto after = Patch(source.path, source.stamp, range, [&](std::span<std::uint8_t> bytes) {
        for (int i = 0; i < source.count; ++i) {
            // Bits 0-14 are the colour; bit 15 of each word stays as it was.
            const std::uint16_t word = ColourToGcbWord(ColorTable[static_cast<std::size_t>(source.first + i)]);
            std::uint8_t* at = &bytes[2 * static_cast<std::size_t>(i)];
            at[0] = static_cast<std::uint8_t>(word);
            at[1] = static_cast<std::uint8_t>((at[1] & 0x80) | ((word >> 8) & 0x7F));
        }
    }, changedOnDisk);
    if (changedOnDisk) {
        if (ReloadChanged(source.path))
            TakeColourWords(ColourWordsRequest{Shown(source.path), source.offset, source.first, source.count});
        return false;
    }
    if (!after) return false;
    CarryStamp(source.stamp, *after);
    source.stamp = *after;
    tileSources.palette = source;
    for (int i = 0; i < source.count; ++i) MarkPaletteEntrySaved(source.first + i);
    return true;
}

}  // namespace

TileRangeFile::TileRangeFile(const QString& path) : reader_(std::make_unique<files::PartReader>(Local(path)))
{
    if (const auto stamp = files::StampOf(Local(path)); stamp && reader_->ok()) stamp_ = *stamp;
}

QString TileRangeFile::error() const
{
    switch (reader_->failure()) {
    case files::ReadFailure::None: return {};
    case files::ReadFailure::Folder: return Text(QT_TRANSLATE_NOOP("TileRanges", "フォルダです。"));
    case files::ReadFailure::NotRegular: return Text(QT_TRANSLATE_NOOP("TileRanges", "通常のファイルではありません。"));
    default: return QString::fromLocal8Bit(std::strerror(reader_->error()));
    }
}

int TileRangeFile::DecodeTiles(const TileRangeRequest& request, BankImage& pixels, QString* why) const
{
    pixels.fill(0);
    if (!ok()) {
        if (why) *why = error();
        return 0;
    }
    const int tiles = TilesHeld(request.layout, size(), request.offset, request.tiles);
    if (tiles == 0) {
        if (why) *why = Text(QT_TRANSLATE_NOOP("TileRanges", "この位置から後には、タイルが 1 枚分もありません。"));
        return 0;
    }
    const std::size_t bytes = formats::TileRangeBytes(request.layout, tiles);
    std::vector<std::uint8_t> range(bytes);
    if (!reader_->ReadAt(request.offset, range.data(), bytes)) {
        if (why) *why = Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルが範囲の途中で終わっています。"));
        return 0;
    }
    bytesRead_ += bytes;
    formats::DecodeArrangedTiles(request.layout, request.arrangement, range, tiles, pixels.data(), kBankSide);
    return tiles;
}

std::vector<std::uint32_t> TileRangeFile::ReadColours(std::uint64_t offset, int count) const
{
    if (!ok() || offset >= size()) return {};
    const int held = static_cast<int>(std::min<std::uint64_t>((size() - offset) / 2, static_cast<std::uint64_t>(count)));
    std::vector<std::uint8_t> words(2 * static_cast<std::size_t>(held));
    if (held == 0 || !reader_->ReadAt(offset, words.data(), words.size())) return {};
    bytesRead_ += words.size();
    return formats::ColoursFromWords(words, offset).colours;
}

std::uint64_t LastTileOffset(formats::TileLayout layout, std::uint64_t fileSize)
{
    const std::size_t one = formats::TileRangeBytes(layout, 1);  // a whole bank for cbb
    return fileSize >= one ? fileSize - one : 0;
}

bool TakeTileRange(const TileRangeRequest& request)
{
    const TileRangeFile file(request.path);
    IncomingFile incoming;
    incoming.path = request.path;
    incoming.tried = TriedKind::Bank;
    BankImage pixels;
    QString why;
    const int tiles = file.DecodeTiles(request, pixels, &why);
    if (tiles == 0) {
        incoming.refusal = why;
        platform::ShowMessage(IncomingReport(std::span(&incoming, 1)));
        return false;
    }
    IncomingBank bank;
    bank.bank = std::clamp(request.bank, 0, 7);
    bank.pixels.assign(pixels.begin(), pixels.end());
    bank.source = BankSource{Local(request.path), file.stamp(), request.layout, request.arrangement, request.offset, tiles};
    incoming.banks.push_back(std::move(bank));
    if (!TakeIncomingFiles(std::span(&incoming, 1))) return false;
    // The bank that came in is the one to draw on.
    editor.bank = std::clamp(request.bank, 0, 7);
    HighlightBank();
    RepaintPanes();
    return true;
}

bool TakeColourWords(const ColourWordsRequest& request)
{
    const TileRangeFile file(request.path);
    IncomingFile incoming;
    incoming.path = request.path;
    incoming.tried = TriedKind::Palette;
    const int room = 256 - std::clamp(request.first, 0, 255);
    const std::vector<std::uint32_t> colours = file.ReadColours(request.offset, std::min(request.count, room));
    if (colours.empty()) {
        incoming.refusal = file.ok() ? Text(QT_TRANSLATE_NOOP("TileRanges", "この位置から後には、色が 1 つ分もありません。"))
                                     : file.error();
        platform::ShowMessage(IncomingReport(std::span(&incoming, 1)));
        return false;
    }
    const int first = std::clamp(request.first, 0, 255);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        incoming.colours[static_cast<std::size_t>(first) + i] = colours[i];
        incoming.setsColour.set(static_cast<std::size_t>(first) + i);
    }
    incoming.paletteSource =
        PaletteSource{Local(request.path), file.stamp(), request.offset, first, static_cast<int>(colours.size())};
    return TakeIncomingFiles(std::span(&incoming, 1));
}

int WriteBackTileSources()
{
    if (!editor.canvas) return 0;
    int written = 0;
    bool any = false;
    for (int bank = 0; bank < 8; ++bank) {
        const std::optional<BankSource> source = tileSources.banks[static_cast<std::size_t>(bank)];
        if (!source || !BankUnsaved(bank)) continue;
        any = true;
        if (WriteBackBank(bank, *source)) ++written;
    }
    if (const std::optional<PaletteSource> source = tileSources.palette) {
        bool unsaved = false;
        for (int i = 0; i < source->count; ++i) unsaved = unsaved || PaletteEntryUnsaved(source->first + i);
        if (unsaved) {
            any = true;
            if (WriteBackPalette(*source)) ++written;
        }
    }
    if (!any) {
        platform::ShowMessage(tileSources.empty()
                                  ? Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルの範囲から読み込んだバンクや色がありません。"))
                                  : Text(QT_TRANSLATE_NOOP("TileRanges", "書き戻す変更はありません。")));
    }
    return written;
}

QString BankSourceText(int bank)
{
    if (bank < 0 || bank >= 8) return {};
    const std::optional<BankSource>& source = tileSources.banks[static_cast<std::size_t>(bank)];
    if (!source) return {};
    return Text(QT_TRANSLATE_NOOP("TileRanges", "%1：%2、%3、%4 から %5 タイル"))
        .arg(Shown(source->path), QString::fromLatin1(formats::LayoutInfo(source->layout).name),
             QString::fromLatin1(formats::ArrangementInfo(source->arrangement).name),
             QString::fromStdString(formats::ShownOffset(source->offset)))
        .arg(source->tiles);
}
