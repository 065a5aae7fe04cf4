#include "windows/TileRanges.h"

#include "formats/GcbFormat.h"
#include "formats/RangeUnits.h"
#include "platform/files/PatchFile.h"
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
#include <QProgressDialog>

#include <algorithm>
#include <cstring>
#include <functional>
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
    case Kind::Busy: {
        QString text = Text(QT_TRANSLATE_NOOP("TileRanges", "ほかのプログラムが %1 秒のあいだずっとファイルをロックしていました。何も書き込んでいません。しばらくしてからもう一度お試しください。"))
                           .arg(files::kLockWait.count() / 1000);
        if (!failure.holder.empty())
            text += QLatin1Char('\n') + Text(QT_TRANSLATE_NOOP("TileRanges", "ロックしていたのは %1 です。")).arg(QString::fromStdString(failure.holder));
        return text;
    }
    case Kind::Changed: return Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルが変更され、範囲の途中で終わっています。何も書き込んでいません。"));
    case Kind::NotRegular: return Text(QT_TRANSLATE_NOOP("TileRanges", "通常のファイルではありません。"));
    case Kind::Folder: return Text(QT_TRANSLATE_NOOP("TileRanges", "フォルダです。"));
    case Kind::Read:
        if (failure.error == 0) return Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルが範囲の途中で終わっています。"));
        break;
    case Kind::Journal:
        return Text(QT_TRANSLATE_NOOP("TileRanges", "書き込みの記録（ジャーナル）%1 を作れませんでした：%2\n何も書き込んでいません。"))
            .arg(Shown(failure.step), QString::fromLocal8Bit(std::strerror(failure.error)));
    case Kind::Write: {
        const QString why = QString::fromLocal8Bit(std::strerror(failure.error));
        if (!failure.journalKept.empty())
            return Text(QT_TRANSLATE_NOOP("TileRanges", "%1\n元のバイトはまだ戻せていません。記録 %2 に残してあり、次にこのファイルを読むか書くときに戻します。"))
                .arg(why, Shown(failure.journalKept));
        return Text(QT_TRANSLATE_NOOP("TileRanges", "%1\n元のバイトに戻してあります。何も書き込んでいません。")).arg(why);
    }
    default: break;
    }
    return QString::fromLocal8Bit(std::strerror(failure.error));
}

// One line on a journal of a killed patch that was found and settled.
QString JournalLine(const QString& file, const files::JournalOutcome& outcome)
{
    using Kind = files::JournalOutcome::Kind;
    const QString journal = Shown(outcome.journal);
    switch (outcome.kind) {
    case Kind::KeptNew:
        return Text(QT_TRANSLATE_NOOP("TileRanges", "%1：中断された書き込みは済んでいました。新しいバイトを残し、記録 %2 を消しました。")).arg(file, journal);
    case Kind::PutBackOld:
        return Text(QT_TRANSLATE_NOOP("TileRanges", "%1：途中で中断された書き込みを記録 %2 から取り消し、元のバイトに戻しました。")).arg(file, journal);
    case Kind::NotBegun:
        return Text(QT_TRANSLATE_NOOP("TileRanges", "%1：書き込む前に中断された記録 %2 を消しました。ファイルは元のままです。")).arg(file, journal);
    case Kind::Unfinished:
        return Text(QT_TRANSLATE_NOOP("TileRanges", "%1：書きかけの記録 %2 を消しました。ファイルは元のままです。")).arg(file, journal);
    case Kind::ReadOld:
        return Text(QT_TRANSLATE_NOOP("TileRanges", "%1：中断された書き込みの記録 %2 があります。このファイルに書き込めないため、記録にある元のバイトで読みました。")).arg(file, journal);
    case Kind::Refused:
        return Text(QT_TRANSLATE_NOOP("TileRanges", "%1：記録 %2 は使いませんでした（%3）。そのまま残してあります。"))
            .arg(file, journal, QString::fromStdString(outcome.reason));
    case Kind::Failed:
        return Text(QT_TRANSLATE_NOOP("TileRanges", "%1：中断された書き込みの記録 %2 を片付けられませんでした：%3")).arg(file, journal,
                                                                                                       QString::fromLocal8Bit(std::strerror(outcome.error)));
    }
    return {};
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

// Shows that a write waits for another program's lock, with a button to
// give up; shown from the first moment the lock is found held.
class LockWait {
public:
    bool Waiting()
    {
        if (!dialog_) {
            dialog_ = std::make_unique<QProgressDialog>(
                Text(QT_TRANSLATE_NOOP("TileRanges", "ほかのプログラムがファイルに書き込み中です。終わるのを待っています…")),
                Text(QT_TRANSLATE_NOOP("TileRanges", "待つのをやめる")), 0, 0);
            dialog_->setWindowModality(Qt::ApplicationModal);
            dialog_->setMinimumDuration(0);
            dialog_->show();
        }
        QCoreApplication::processEvents();
        return !dialog_->wasCanceled();
    }

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

// One range of a file to write back: which units (tiles or words) the
// drawing changed, measured against the bytes held.
struct RangeWrite {
    std::string path;
    std::uint64_t offset = 0;
    formats::RangeUnits units;
    QString what;  // "BANK2", or the palette, for the questions
    // How the questions name unit n: "タイル 5", "色 18".
    std::function<QString(int)> unitName;
    std::vector<std::uint8_t>& held;
    files::FileSeen& seen;
    // The range's bytes with the drawing as it is now.
    std::function<std::vector<std::uint8_t>()> drawn;
    // Puts the file's bytes of these units back into the drawing.
    std::function<void(const std::vector<int>& units, std::span<const std::uint8_t> disk)> reload;
};

struct TooShort {};
struct ChangedOnDisk {
    std::vector<int> units;
    std::vector<std::uint8_t> disk;
};

enum class Attempt { Written, Conflict, Stopped };

// One try under the lock: the units to write are written when the file
// still holds the held bytes in each of them; otherwise nothing is, and
// `conflict` says which units differ and what the file holds.
Attempt TryWrite(RangeWrite& write, const std::vector<std::uint8_t>& drawn, const std::vector<int>& units,
                 ChangedOnDisk& conflict, bool& elsewhere)
{
    LockWait wait;
    files::PatchReport report;
    files::PatchOptions options;
    options.report = &report;
    options.waiting = [&wait] { return wait.Waiting(); };
    std::optional<files::PatchFailure> failure;
    bool changedElsewhere = false;
    try {
        failure = files::PatchFile(
            write.path,
            [&](std::uint64_t size) {
                if (write.offset > size || write.units.bytes() > size - write.offset) throw TooShort{};
                return files::PatchRange{write.offset, write.units.bytes()};
            },
            [&](std::span<std::uint8_t> disk) {
                const std::vector<int> differing = write.units.DifferingAmong(units, write.held, disk);
                if (!differing.empty()) throw ChangedOnDisk{differing, {disk.begin(), disk.end()}};
                changedElsewhere = !write.units.Differing(write.held, disk).empty();
                write.units.CopyUnits(units, drawn, disk);
            },
            options);
    } catch (const TooShort&) {
        failure = files::PatchFailure{};
        failure->kind = files::PatchFailure::Kind::Changed;
    } catch (ChangedOnDisk& found) {
        conflict = std::move(found);
        return Attempt::Conflict;
    }
    if (failure) {
        if (failure->kind != files::PatchFailure::Kind::Cancelled)
            platform::ShowMessage(Text(QT_TRANSLATE_NOOP("TileRanges", "%1 の %2 を書き戻せませんでした。\n%3"))
                                      .arg(Shown(write.path), write.what, FailureText(*failure)));
        return Attempt::Stopped;
    }
    write.units.CopyUnits(units, drawn, write.held);
    elsewhere = elsewhere || changedElsewhere || report.before != write.seen;
    // Our own write is no change made elsewhere: every range of the file
    // last seen as it stood before it now knows it as it stands after.
    const files::FileSeen before = report.before;
    for (std::optional<BankSource>& source : tileSources.banks)
        if (source && source->path == write.path && source->seen == before) source->seen = report.after;
    if (tileSources.palette && tileSources.palette->path == write.path && tileSources.palette->seen == before)
        tileSources.palette->seen = report.after;
    write.seen = report.after;
    return Attempt::Written;
}

enum class ConflictAnswer { Reload, Keep, Overwrite };

ConflictAnswer AskAboutConflict(const RangeWrite& write, const ChangedOnDisk& conflict, const std::vector<std::uint8_t>& drawn)
{
    QStringList listed;
    for (std::size_t i = 0; i < conflict.units.size() && i < 16; ++i) listed.append(write.unitName(conflict.units[i]));
    if (conflict.units.size() > 16) listed.append(QStringLiteral("…"));
    const QString text =
        Text(QT_TRANSLATE_NOOP("TileRanges", "%1 の %2 で描いたところのうち、%3 か所（%4）は、読み込んでからほかのプログラムがディスク上で変えています。\n"
                                             "読み込み直す：そこの描画を捨ててファイルの内容に戻し、残りを書き込みます。\n"
                                             "作業を残す：%2 は何も書き込みません。\n"
                                             "上書きする：ほかのプログラムの変更を消して書き込みます。"))
            .arg(Shown(write.path), write.what)
            .arg(conflict.units.size())
            .arg(listed.join(QStringLiteral("、")));
    const int choice = platform::Dialogs().AskChoice(text, {Text(QT_TRANSLATE_NOOP("TileRanges", "読み込み直す")),
                                                            Text(QT_TRANSLATE_NOOP("TileRanges", "作業を残す（書き込まない）")),
                                                            Text(QT_TRANSLATE_NOOP("TileRanges", "上書きする…"))});
    if (choice == 0) return ConflictAnswer::Reload;
    if (choice != 2) return ConflictAnswer::Keep;
    // The bytes the other program changed that the drawing would change again.
    std::size_t lost = 0;
    for (std::size_t byte = 0; byte < write.units.bytes(); ++byte) {
        const bool inConflict = std::binary_search(conflict.units.begin(), conflict.units.end(), write.units.UnitOf(byte));
        lost += inConflict && conflict.disk[byte] != write.held[byte] && drawn[byte] != conflict.disk[byte] ? 1 : 0;
    }
    const QString confirm = Text(QT_TRANSLATE_NOOP("TileRanges", "ほかのプログラムが変えた %1 バイトが失われます。上書きしますか？")).arg(lost);
    return platform::Dialogs().AskYesNo(confirm) ? ConflictAnswer::Overwrite : ConflictAnswer::Keep;
}

// Writes one range back, asking about units another program changed, until
// it is written or the user keeps the work. True when written (or when the
// file already held the drawing).
bool WriteBackRange(RangeWrite& write, bool& elsewhere)
{
    for (;;) {
        const std::vector<std::uint8_t> drawn = write.drawn();
        if (write.held.size() != write.units.bytes()) {
            // A range restored from a recovery copy that kept no bytes: what
            // the file holds now stands for them.
            write.held.assign(write.units.bytes(), 0);
            const files::PartReader file(write.path);
            if (!file.ReadAt(write.offset, write.held.data(), write.held.size())) write.held.clear();
        }
        const std::vector<int> units = write.held.empty() ? std::vector<int>{} : write.units.Differing(write.held, drawn);
        if (write.held.empty()) {
            platform::ShowMessage(Text(QT_TRANSLATE_NOOP("TileRanges", "%1 の %2 を書き戻せませんでした。\n%3"))
                                      .arg(Shown(write.path), write.what,
                                           Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルが範囲の途中で終わっています。"))));
            return false;
        }
        if (units.empty()) return true;
        ChangedOnDisk conflict;
        switch (TryWrite(write, drawn, units, conflict, elsewhere)) {
        case Attempt::Written: return true;
        case Attempt::Stopped: return false;
        case Attempt::Conflict: break;
        }
        switch (AskAboutConflict(write, conflict, drawn)) {
        case ConflictAnswer::Keep: return false;
        case ConflictAnswer::Reload: write.reload(conflict.units, conflict.disk); break;
        case ConflictAnswer::Overwrite: break;
        }
        // Either way the file's bytes of those units are now the ones known;
        // the next try compares against them again, under the lock.
        write.units.CopyUnits(conflict.units, conflict.disk, write.held);
    }
}

bool WriteBackBank(int bank, BankSource& source, bool& elsewhere)
{
    const BankImage pixels = BankPixels(bank);
    BankImage fileOrder;
    formats::BankInFileOrder(source.arrangement, pixels.data(), kBankSide, fileOrder.data());
    const formats::WidePixels wide = formats::FindWidePixels(source.layout, fileOrder.data(), kBankSide, source.tiles);
    if (wide.count > 0 && !KeepLowBits(source, wide, bank)) return false;
    RangeWrite write{source.path,
                     source.offset,
                     formats::RangeUnits::OfTiles(source.layout, source.tiles),
                     QStringLiteral("BANK%1").arg(bank),
                     [](int n) { return Text(QT_TRANSLATE_NOOP("TileRanges", "タイル %1")).arg(n); },
                     source.held,
                     source.seen,
                     {},
                     {}};
    write.drawn = [&] {
        std::vector<std::uint8_t> bytes = source.held.empty() ? std::vector<std::uint8_t>(write.units.bytes(), 0) : source.held;
        const BankImage now = BankPixels(bank);
        formats::EncodeArrangedTiles(source.layout, source.arrangement, now.data(), kBankSide, source.tiles, bytes);
        return bytes;
    };
    write.reload = [&](const std::vector<int>& tiles, std::span<const std::uint8_t> disk) {
        BankImage fromFile;
        formats::DecodeArrangedTiles(source.layout, source.arrangement, disk, source.tiles, fromFile.data(), kBankSide);
        const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
        for (const int n : tiles) {
            const int at = formats::BankTileOf(source.arrangement, n);
            const int left = (at % 16) * 8;
            const int top = (at / 16) * 8;
            for (int y = top; y < top + 8; ++y)
                std::memcpy(&CanvasPixel(editor.canvas, r.left + left, r.top + y),
                            &fromFile[static_cast<std::size_t>(y) * kBankSide + static_cast<std::size_t>(left)], 8);
        }
        RepaintPanes();
    };
    if (!WriteBackRange(write, elsewhere)) return false;
    MarkBankSaved(bank);
    return true;
}

bool WriteBackPalette(PaletteSource& source, bool& elsewhere)
{
    RangeWrite write{source.path, source.offset, formats::RangeUnits::OfWords(source.count),
                     Text(QT_TRANSLATE_NOOP("TileRanges", "色 %1〜%2")).arg(source.first).arg(source.first + source.count - 1),
                     [&source](int i) { return Text(QT_TRANSLATE_NOOP("TileRanges", "色 %1")).arg(source.first + i); },
                     source.held, source.seen, {}, {}};
    write.drawn = [&] {
        std::vector<std::uint8_t> bytes = source.held.empty() ? std::vector<std::uint8_t>(write.units.bytes(), 0) : source.held;
        for (int i = 0; i < source.count; ++i) {
            // Bits 0-14 are the colour; bit 15 of each word stays as it was.
            const std::uint16_t word = ColourToGcbWord(ColorTable[static_cast<std::size_t>(source.first + i)]);
            std::uint8_t* at = &bytes[2 * static_cast<std::size_t>(i)];
            at[0] = static_cast<std::uint8_t>(word);
            at[1] = static_cast<std::uint8_t>((at[1] & 0x80) | ((word >> 8) & 0x7F));
        }
        return bytes;
    };
    write.reload = [&](const std::vector<int>& words, std::span<const std::uint8_t> disk) {
        const formats::Palette colours = formats::ColoursFromWords(disk, source.offset);
        for (const int i : words) ColorTable[static_cast<std::size_t>(source.first + i)] = colours.colours[static_cast<std::size_t>(i)];
        RepaintPanes();
    };
    if (!WriteBackRange(write, elsewhere)) return false;
    for (int i = 0; i < source.count; ++i) MarkPaletteEntrySaved(source.first + i);
    return true;
}

}  // namespace

TileRangeFile::TileRangeFile(const QString& path) : path_(path), reader_(std::make_unique<files::PartReader>(Local(path))) {}

QString TileRangeFile::error() const
{
    switch (reader_->failure()) {
    case files::ReadFailure::None: return {};
    case files::ReadFailure::Folder: return Text(QT_TRANSLATE_NOOP("TileRanges", "フォルダです。"));
    case files::ReadFailure::NotRegular: return Text(QT_TRANSLATE_NOOP("TileRanges", "通常のファイルではありません。"));
    default: return QString::fromLocal8Bit(std::strerror(reader_->error()));
    }
}

QStringList TileRangeFile::journalLines() const
{
    QStringList lines;
    for (const files::JournalOutcome& outcome : reader_->journalOutcomes()) lines.append(JournalLine(QDir::toNativeSeparators(path_), outcome));
    return lines;
}

int TileRangeFile::DecodeTiles(const TileRangeRequest& request, BankImage& pixels, QString* why,
                               std::vector<std::uint8_t>* bytes) const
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
    const std::size_t length = formats::TileRangeBytes(request.layout, tiles);
    std::vector<std::uint8_t> range(length);
    if (!reader_->ReadAt(request.offset, range.data(), length)) {
        if (why) *why = Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルが範囲の途中で終わっています。"));
        return 0;
    }
    bytesRead_ += length;
    formats::DecodeArrangedTiles(request.layout, request.arrangement, range, tiles, pixels.data(), kBankSide);
    if (bytes) *bytes = std::move(range);
    return tiles;
}

std::vector<std::uint32_t> TileRangeFile::ReadColours(std::uint64_t offset, int count, std::vector<std::uint8_t>* bytes) const
{
    if (!ok() || offset >= size()) return {};
    const int held = static_cast<int>(std::min<std::uint64_t>((size() - offset) / 2, static_cast<std::uint64_t>(count)));
    std::vector<std::uint8_t> words(2 * static_cast<std::size_t>(held));
    if (held == 0 || !reader_->ReadAt(offset, words.data(), words.size())) return {};
    bytesRead_ += words.size();
    std::vector<std::uint32_t> colours = formats::ColoursFromWords(words, offset).colours;
    if (bytes) *bytes = std::move(words);
    return colours;
}

std::uint64_t LastTileOffset(formats::TileLayout layout, std::uint64_t fileSize)
{
    const std::size_t one = formats::TileRangeBytes(layout, 1);  // a whole bank for cbb
    return fileSize >= one ? fileSize - one : 0;
}

namespace {

// Says what opening the file found of journals of killed patches.
void ShowJournalLines(const TileRangeFile& file)
{
    const QStringList lines = file.journalLines();
    if (!lines.isEmpty()) platform::ShowMessage(lines.join(QLatin1Char('\n')));
}

}  // namespace

bool TakeTileRange(const TileRangeRequest& request)
{
    const TileRangeFile file(request.path);
    ShowJournalLines(file);
    IncomingFile incoming;
    incoming.path = request.path;
    incoming.tried = TriedKind::Bank;
    BankImage pixels;
    QString why;
    std::vector<std::uint8_t> bytes;
    const int tiles = file.DecodeTiles(request, pixels, &why, &bytes);
    if (tiles == 0) {
        incoming.refusal = why;
        platform::ShowMessage(IncomingReport(std::span(&incoming, 1)));
        return false;
    }
    IncomingBank bank;
    bank.bank = std::clamp(request.bank, 0, 7);
    bank.pixels.assign(pixels.begin(), pixels.end());
    bank.source = BankSource{Local(request.path), request.layout, request.arrangement, request.offset, tiles,
                             std::move(bytes), file.seen()};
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
    ShowJournalLines(file);
    IncomingFile incoming;
    incoming.path = request.path;
    incoming.tried = TriedKind::Palette;
    const int room = 256 - std::clamp(request.first, 0, 255);
    std::vector<std::uint8_t> bytes;
    const std::vector<std::uint32_t> colours = file.ReadColours(request.offset, std::min(request.count, room), &bytes);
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
        PaletteSource{Local(request.path), request.offset, first, static_cast<int>(colours.size()), std::move(bytes), file.seen()};
    return TakeIncomingFiles(std::span(&incoming, 1));
}

int WriteBackTileSources()
{
    if (!editor.canvas) return 0;
    int written = 0;
    bool any = false;
    std::vector<std::string> files;
    for (int bank = 0; bank < 8; ++bank) {
        std::optional<BankSource>& source = tileSources.banks[static_cast<std::size_t>(bank)];
        if (!source || !BankUnsaved(bank)) continue;
        any = true;
        bool changed = false;
        if (WriteBackBank(bank, *source, changed)) ++written;
        if (changed && std::find(files.begin(), files.end(), source->path) == files.end()) files.push_back(source->path);
    }
    if (std::optional<PaletteSource>& source = tileSources.palette) {
        bool unsaved = false;
        for (int i = 0; i < source->count; ++i) unsaved = unsaved || PaletteEntryUnsaved(source->first + i);
        if (unsaved) {
            any = true;
            bool changed = false;
            if (WriteBackPalette(*source, changed)) ++written;
            if (changed && std::find(files.begin(), files.end(), source->path) == files.end()) files.push_back(source->path);
        }
    }
    for (const std::string& path : files)
        platform::ShowMessage(Text(QT_TRANSLATE_NOOP("TileRanges", "%1 は、読み込んでからほかのところが変更されていました。その変更はそのまま残しました。"))
                                  .arg(Shown(path)));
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
