/*
 * Reads tiles and colours from byte ranges of files, hands them to the editor as incoming banks or
 * palette entries, and writes edited ranges back. TakeTileRange and TakeColourWords open a
 * TileRangeFile, show what its reader found of journals, decode the range and pass the result to
 * TakeIncomingFiles with a source record that keeps path, offset, format and the raw bytes read.
 * WriteBackTileSources gives WriteBackRanges a WindowQuestions object to ask the user through,
 * then turns the report into one message. OverviewPlan maps a file of whatever size onto a limited
 * number of cells and back.
 */
#include "windows/TileRanges.h"

#include "formats/BankSheet.h"
#include "formats/GcbFormat.h"
#include "platform/files/PatchFile.h"
#include "incoming/IncomingFiles.h"
#include "platform/Messages.h"
#include "views/Panes.h"
#include "work/EditorState.h"
#include "work/History.h"
#include "work/PictureCanvas.h"
#include "work/TileSources.h"
#include "work/WriteBack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP marks around the literals. Those marks
// let the translation tools find the texts, which they could not do through this function's
// variable argument.
QString Text(const char* text)
{
    return QCoreApplication::translate("TileRanges", text);
}

// The path is made absolute, so a stored source still names the same file if the current directory
// changes later.
std::string Local(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

// Undoes the file name encoding of Local and puts in the platform's separators, for messages only.
QString Shown(const std::string& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

// The tiles of `tiles` that the file holds whole from `offset`; cbb keeps
// every tile in one bank-sized block, so it holds all of them or none.
int TilesHeld(formats::TileLayout layout, std::uint64_t size, std::uint64_t offset, int tiles)
{
    const std::uint64_t one = formats::TileRangeBytes(layout, 1);
    // The offset is compared first because the sizes are unsigned: past the end, size - offset
    // would wrap to a huge number.
    if (offset >= size || size - offset < one) return 0;
    if (layout == formats::TileLayout::Cbb) return tiles;
    // A tile cut off by the end of the file is not counted: with 32 bytes a tile, size 100 and
    // offset 10, 90 / 32 gives 2. The minimum is taken in 64 bits, so a huge file cannot overflow
    // the int.
    return static_cast<int>(std::min<std::uint64_t>((size - offset) / one, static_cast<std::uint64_t>(tiles)));
}

// Kinds with a text of their own return from the switch; the others fall out of it and get the
// system's text for the error number.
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
        // An error number of 0 means the system reported nothing and the file just ended early, so
        // strerror would have nothing useful to say.
        if (failure.error == 0) return Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルが範囲の途中で終わっています。"));
        break;
    case Kind::Journal:
        return Text(QT_TRANSLATE_NOOP("TileRanges", "書き込みの記録（ジャーナル）%1 を作れませんでした：%2\n何も書き込んでいません。"))
            .arg(Shown(failure.step), QString::fromLocal8Bit(std::strerror(failure.error)));
    case Kind::Write: {
        const QString why = QString::fromLocal8Bit(std::strerror(failure.error));
        // A journal that was kept means the original bytes are not back yet, so the user must be
        // told where it lies. Without one, the text says that the file is as it was.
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
    // The switch has no default, so compilers that check enum switches can point out a kind added
    // later; until it gets a case, such a kind gives an empty line.
    return {};
}

// Shows that a write waits for another program's lock, with a button to
// give up; shown from the first moment the lock is found held.
class LockWait {
public:
    // Meant to be called again and again while the lock is held. The first call builds the dialog,
    // later ones only keep it alive, and the result turns false once the user has pressed the
    // button.
    bool Waiting()
    {
        if (!dialog_) {
            // A range from 0 to 0 makes Qt show a busy bar, as the length of the wait is unknown.
            dialog_ = std::make_unique<QProgressDialog>(
                Text(QT_TRANSLATE_NOOP("TileRanges", "ほかのプログラムがファイルに書き込み中です。終わるのを待っています…")),
                Text(QT_TRANSLATE_NOOP("TileRanges", "待つのをやめる")), 0, 0);
            dialog_->setWindowModality(Qt::ApplicationModal);
            dialog_->setMinimumDuration(0);
            dialog_->show();
        }
        // Without this the dialog would neither paint nor notice its button while the write waits.
        // Events of the whole program run here, and the dialog's modality is what keeps clicks
        // from reaching the editor's windows meanwhile.
        QCoreApplication::processEvents();
        return !dialog_->wasCanceled();
    }
    // Dropping the dialog also drops its cancelled state, so the next wait starts with a fresh
    // one. Does nothing when no wait was shown.
    void Over() { dialog_.reset(); }

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

// "BANK2", or "色 16〜31" for the palette's range.
QString RangeWhat(const WrittenRangeName& range)
{
    // A negative bank marks the palette's range. The last colour is inclusive: first 16 and count
    // 16 end at 31.
    if (range.bank >= 0) return QStringLiteral("BANK%1").arg(range.bank);
    return Text(QT_TRANSLATE_NOOP("TileRanges", "色 %1〜%2")).arg(range.first).arg(range.first + range.count - 1);
}

// The write-back's questions, asked in the program's dialogs.
class WindowQuestions : public WriteBackQuestions {
public:
    // True writes with the low bits only; each answer but the first button counts as going back.
    bool KeepLowBits(int bank, const BankSource& source, const formats::WidePixels& wide) override
    {
        QStringList listed;
        for (const formats::WidePixel& p : wide.first)
            listed.append(Text(QT_TRANSLATE_NOOP("TileRanges", "タイル %1、x %2、y %3：値 %4"))
                              .arg(p.tile)
                              .arg(p.x)
                              .arg(p.y)
                              .arg(p.value));
        // wide.first holds the listed points and wide.count the total, so the dots show that the
        // list is shorter than the total.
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

    ConflictAnswer AskAboutConflict(const WrittenRangeName& range, const std::vector<int>& units) override
    {
        QStringList listed;
        // For a bank a unit is a tile number; for the palette it counts from the range's first
        // colour, so unit 3 of a range from 16 is shown as colour 19. At most 16 are listed to
        // keep the dialog small, while the text still gives the full number.
        for (std::size_t i = 0; i < units.size() && i < 16; ++i)
            listed.append(range.bank >= 0 ? Text(QT_TRANSLATE_NOOP("TileRanges", "タイル %1")).arg(units[i])
                                          : Text(QT_TRANSLATE_NOOP("TileRanges", "色 %1")).arg(range.first + units[i]));
        if (units.size() > 16) listed.append(QStringLiteral("…"));
        const QString text =
            Text(QT_TRANSLATE_NOOP("TileRanges", "%1 の %2 で描いたところのうち、%3 か所（%4）は、読み込んでからほかのプログラムがディスク上で変えています。\n"
                                                 "読み込み直す：そこの描画を捨ててファイルの内容に戻し、残りを書き込みます。\n"
                                                 "作業を残す：%2 は何も書き込みません。\n"
                                                 "上書きする：ほかのプログラムの変更を消して書き込みます。"))
                .arg(Shown(range.path), RangeWhat(range))
                .arg(units.size())
                .arg(listed.join(QStringLiteral("、")));
        const int choice = platform::Dialogs().AskChoice(text, {Text(QT_TRANSLATE_NOOP("TileRanges", "読み込み直す")),
                                                                Text(QT_TRANSLATE_NOOP("TileRanges", "作業を残す（書き込まない）")),
                                                                Text(QT_TRANSLATE_NOOP("TileRanges", "上書きする…"))});
        // Whatever is neither the first nor the third button counts as Keep, the answer that
        // writes nothing to this range.
        if (choice == 0) return ConflictAnswer::Reload;
        return choice == 2 ? ConflictAnswer::Overwrite : ConflictAnswer::Keep;
    }

    bool ConfirmOverwrite(const WrittenRangeName&, std::size_t bytes) override
    {
        return platform::Dialogs().AskYesNo(
            Text(QT_TRANSLATE_NOOP("TileRanges", "ほかのプログラムが変えた %1 バイトが失われます。上書きしますか？")).arg(bytes));
    }

    bool Waiting() override { return wait_.Waiting(); }
    void WaitOver() override { wait_.Over(); }

private:
    LockWait wait_;
};

// The outcome of a write-back in one message: what was written where, what
// was kept of other changes, and what failed.
QString ReportText(const WriteBackReport& report)
{
    // Stays empty when there is nothing to tell, for instance after the user went back before a
    // write; the caller then shows no message.
    QStringList lines;
    for (const WriteBackReport::Written& written : report.written) {
        if (written.units == 0) continue;
        lines.append(Text(QT_TRANSLATE_NOOP("TileRanges", "%1 の %2 から、%3 の %4 か所を書き込みました。"))
                         .arg(Shown(written.range.path), QString::fromStdString(formats::ShownOffset(written.range.offset)),
                              RangeWhat(written.range))
                         .arg(written.units));
    }
    for (const std::string& path : report.changedElsewhere)
        lines.append(Text(QT_TRANSLATE_NOOP("TileRanges", "%1 は、読み込んでからほかのところが変更されていました。その変更はそのまま残しました。"))
                         .arg(Shown(path)));
    for (const WriteBackReport::Failed& failed : report.failed)
        lines.append(Text(QT_TRANSLATE_NOOP("TileRanges", "%1 の %2 を書き戻せませんでした。\n%3"))
                         .arg(Shown(failed.range.path), RangeWhat(failed.range), FailureText(failed.failure)));
    // These lines explain why nothing happened, so they are left out when changes remain unsaved
    // or the user went back. If something was taken but some banks did not come from files,
    // neither line is added here and the block below names those banks.
    if (!report.anyUnsaved && !report.wentBack) {
        if (!report.anyTaken)
            lines.append(Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルの範囲から読み込んだバンクや色がありません。")));
        else if (report.notFromFiles.empty())
            lines.append(Text(QT_TRANSLATE_NOOP("TileRanges", "書き戻す変更はありません。")));
    }
    // Banks that have no file range are mentioned only when no range was written or failed;
    // otherwise the lines above already answer the request.
    if (!report.notFromFiles.empty() && report.written.empty() && report.failed.empty() && !report.wentBack) {
        QStringList banks;
        for (const int bank : report.notFromFiles) banks.append(QStringLiteral("BANK%1").arg(bank));
        lines.append(Text(QT_TRANSLATE_NOOP("TileRanges", "%1 はファイルの範囲から読み込んだものではありません。SAVE で保存してください。"))
                         .arg(banks.join(QStringLiteral("、"))));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// The reader gets the absolute, encoded name, while path_ keeps the caller's spelling for the
// journal lines.
TileRangeFile::TileRangeFile(const QString& path) : path_(path), reader_(std::make_unique<files::PartReader>(Local(path))) {}

// Empty when the reader has no failure. The two failures with their own text come first; the rest
// use the reader's error number.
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

// Returns the number of tiles decoded, which is lower than requested when the file ends early, or
// 0 with the reason in `why`. Both `why` and `bytes` may be null, and `bytes` is left untouched on
// failure.
int TileRangeFile::DecodeTiles(const TileRangeRequest& request, BankImage& pixels, QString* why,
                               std::vector<std::uint8_t>* bytes) const
{
    // Cleared before the first check, so each early return leaves a blank bank and not the pixels
    // of an earlier call.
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
    // The length follows from the tiles held, not from those requested, so the read stays within
    // the size known here. It can still fail, for example if the file has shrunk since.
    const std::size_t length = formats::TileRangeBytes(request.layout, tiles);
    std::vector<std::uint8_t> range(length);
    if (!reader_->ReadAt(request.offset, range.data(), length)) {
        if (why) *why = Text(QT_TRANSLATE_NOOP("TileRanges", "ファイルが範囲の途中で終わっています。"));
        return 0;
    }
    bytesRead_ += length;
    // Decoding comes before the move below, which empties `range`.
    formats::DecodeArrangedTiles(request.layout, request.arrangement, range, tiles, pixels.data(), kBankSide);
    if (bytes) *bytes = std::move(range);
    return tiles;
}

// Returns as many colours as the file holds from `offset`, up to `count`; an empty result stands
// for every failure, and `bytes` is then left as it was.
std::vector<std::uint32_t> TileRangeFile::ReadColours(std::uint64_t offset, int count, std::vector<std::uint8_t>* bytes,
                                                      formats::ColourWordFormat format) const
{
    // The offset test also guards the unsigned subtraction below, and the count test keeps a
    // negative count from turning into a huge one in the cast.
    if (!ok() || offset >= size() || count <= 0) return {};
    const std::size_t wordBytes = formats::ColourWordInfo(format).bytes;
    // Half a word at the end is dropped: with size 101, offset 96 and words of 2 bytes, 5 / 2
    // gives 2 colours.
    const int held = static_cast<int>(std::min<std::uint64_t>((size() - offset) / wordBytes, static_cast<std::uint64_t>(count)));
    std::vector<std::uint8_t> words(wordBytes * static_cast<std::size_t>(held));
    if (held == 0 || !reader_->ReadAt(offset, words.data(), words.size())) return {};
    bytesRead_ += words.size();
    std::vector<std::uint32_t> colours = formats::ColoursFromWords(words, offset, format).colours;
    if (bytes) *bytes = std::move(words);
    return colours;
}

void DecodeTilesSideBySide(formats::TileLayout layout, std::span<const std::uint8_t> bytes, std::span<std::uint8_t> pixels)
{
    // Pixels that no tile reaches stay 0, so short or empty input gives a blank picture and no
    // error.
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    const std::size_t one = formats::TileRangeBytes(layout, 1);
    // The shorter side decides: whole tiles in the input, or room for tiles in the output.
    const std::size_t tiles =
        std::min(bytes.size() / one, pixels.size() / (formats::kTileSide * formats::kTileSide));
    // The codec takes a bank's 256 tiles at a time.
    for (std::size_t first = 0; first < tiles; first += formats::kBankTiles) {
        // The last batch may be partial: 300 tiles go as 256 and then 44.
        const std::size_t count = std::min<std::size_t>(tiles - first, formats::kBankTiles);
        // Banks lie one after another in the output. The division runs first and gives the bank's
        // number, so the batch from tile 256 starts exactly one bank of pixels in.
        formats::DecodeTiles(layout, bytes.subspan(first * one, count * one), static_cast<int>(count),
                             pixels.data() + first / formats::kBankTiles * kBankSide * kBankSide, kBankSide);
    }
}

// Reads one tile at each offset and stops at the first that does not fit or cannot be read. The
// result is therefore an unbroken run from the start: its n-th tile belongs to offsets[n], and its
// size tells how many were read.
std::vector<std::uint8_t> TileRangeFile::ReadSampledTiles(formats::TileLayout layout,
                                                          std::span<const std::uint64_t> offsets) const
{
    const std::size_t one = formats::TileRangeBytes(layout, 1);
    std::vector<std::uint8_t> bytes(one * offsets.size());
    std::size_t held = 0;
    for (; ok() && held < offsets.size(); ++held) {
        const std::uint64_t at = offsets[held];
        // An offset beyond the end has to be caught before the subtraction, which would wrap; one
        // exactly at the end leaves 0 bytes and fails the second test.
        if (at > size() || size() - at < one || !reader_->ReadAt(at, bytes.data() + held * one, one)) break;
    }
    bytesRead_ += held * one;
    // Cuts off the zero bytes reserved for tiles that were not read.
    bytes.resize(held * one);
    return bytes;
}

// Reports no error: a file that failed to open, an offset past the end or a failed read all leave
// `bytes` empty, and the decoder then blanks the pixels.
void TileRangeFile::DecodeTilesInRow(formats::TileLayout layout, std::uint64_t offset, int count,
                                     std::span<std::uint8_t> pixels) const
{
    const std::size_t one = formats::TileRangeBytes(layout, 1);
    std::vector<std::uint8_t> bytes;
    if (ok() && offset < size() && count > 0) {
        const std::uint64_t held = std::min<std::uint64_t>((size() - offset) / one, static_cast<std::uint64_t>(count));
        bytes.resize(one * held);
        // Clearing also makes the line below add 0, so a failed read is not counted.
        if (!reader_->ReadAt(offset, bytes.data(), bytes.size())) bytes.clear();
        bytesRead_ += bytes.size();
    }
    DecodeTilesSideBySide(layout, bytes, pixels);
}

// Gives the tile that a cell stands for. A negative cell counts as 0.
std::uint64_t OverviewPlan::TileOfCell(int cell) const
{
    const auto c = static_cast<std::uint64_t>(std::max(cell, 0));
    // With no more tiles than cells, each tile has its own cell. Otherwise the cells are spread
    // evenly: 10 tiles over 4 cells give tiles 0, 2, 5 and 7. A plan with 0 cells must not get to
    // the division; CellOf and CellOffsets see to that through used().
    if (tiles <= static_cast<std::uint64_t>(cells)) return c;
    // cells is at most a few thousand and tiles below 2^61, so c * tiles
    // does not overflow for any file this side of an exabyte; beyond that
    // the division goes first.
    return tiles < (std::uint64_t{1} << 50) ? c * tiles / static_cast<std::uint64_t>(cells)
                                            : c * (tiles / static_cast<std::uint64_t>(cells));
}

std::vector<std::uint64_t> OverviewPlan::CellOffsets() const
{
    // Only cells that have a tile get an offset, so a plan without tiles or cells gives an empty
    // list.
    std::vector<std::uint64_t> offsets(static_cast<std::size_t>(used()));
    for (std::size_t c = 0; c < offsets.size(); ++c) offsets[c] = CellOffset(static_cast<int>(c));
    return offsets;
}

int OverviewPlan::used() const
{
    // The minimum is taken in 64 bits before the cast, as the tile count of a large file may not
    // fit an int.
    return static_cast<int>(std::min<std::uint64_t>(tiles, static_cast<std::uint64_t>(cells)));
}

// The way back from TileOfCell: finds the last cell whose tile is not after the tile at `offset`.
// Offsets before the first tile give cell 0, and those past the last tile give the last used cell.
int OverviewPlan::CellOf(std::uint64_t offset) const
{
    if (used() == 0 || offset < phase) return 0;
    const std::uint64_t tile = (offset - phase) / tileBytes;
    // The proportion is only a first guess, since both directions round down. With 10 tiles in 4
    // cells, tile 7 gives 7 * 4 / 10 = 2, yet cell 3 starts at 30 / 4 = 7, so the first loop moves
    // on to 3. The second loop steps back where the guess is too high.
    int cell = tiles <= static_cast<std::uint64_t>(cells)
                   ? static_cast<int>(std::min<std::uint64_t>(tile, static_cast<std::uint64_t>(used() - 1)))
                   : static_cast<int>(std::min<std::uint64_t>(tile * static_cast<std::uint64_t>(cells) / tiles,
                                                              static_cast<std::uint64_t>(cells - 1)));
    while (cell + 1 < used() && TileOfCell(cell + 1) <= tile) ++cell;
    while (cell > 0 && TileOfCell(cell) > tile) --cell;
    return cell;
}

// Lays the grid of tiles so that `offset` falls on a tile's start, and counts the whole tiles from
// there to the end of the file.
OverviewPlan PlanOverview(formats::TileLayout layout, std::uint64_t fileSize, std::uint64_t offset, int cells)
{
    OverviewPlan plan;
    // At least 1, as it divides below.
    plan.tileBytes = std::max<std::uint64_t>(formats::TileRangeBytes(layout, 1), 1);
    // With 32 bytes a tile, offset 100 gives phase 4; a file of 200 bytes then has (200 - 4) / 32
    // = 6 whole tiles, and the rest at the end is left out.
    plan.phase = offset % plan.tileBytes;
    plan.tiles = fileSize > plan.phase ? (fileSize - plan.phase) / plan.tileBytes : 0;
    plan.cells = std::max(cells, 0);
    return plan;
}

std::uint64_t LastTileOffset(formats::TileLayout layout, std::uint64_t fileSize)
{
    const std::size_t one = formats::TileRangeBytes(layout, 1);  // a whole bank for cbb
    // Measured back from the end, not rounded to a multiple of the tile size: 100 bytes with tiles
    // of 32 give 68. A file shorter than one tile gives 0.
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
    // Shown before decoding, so the user hears of a settled journal even when the range itself is
    // refused.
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
    // The same clamp is used for editor.bank below, so the bank filled and the bank selected
    // agree.
    bank.bank = std::clamp(request.bank, 0, formats::kBankCount - 1);
    bank.pixels.assign(pixels.begin(), pixels.end());
    // Records the tiles actually decoded, not those requested, with the bytes they came from.
    // `bytes` is moved away here and must not be used afterwards.
    bank.source = BankSource{Local(request.path), request.layout, request.arrangement, request.offset, tiles,
                             std::move(bytes), file.seen()};
    incoming.banks.push_back(std::move(bank));
    // When the bank is not taken, the selection stays where it was.
    if (!TakeIncomingFiles(std::span(&incoming, 1))) return false;
    // The bank that came in is the one to draw on.
    editor.bank = std::clamp(request.bank, 0, formats::kBankCount - 1);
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
    // Keeps the range inside the palette's 256 entries: from colour 250 there is room for 6, so a
    // request for 16 reads 6, and the indices in the loop below end at 255.
    const int room = 256 - std::clamp(request.first, 0, 255);
    std::vector<std::uint8_t> bytes;
    const std::vector<std::uint32_t> colours =
        file.ReadColours(request.offset, std::min(request.count, room), &bytes, request.format);
    if (colours.empty()) {
        // An empty result does not say why, so ok() tells a file that could not be opened from a
        // range that yields no colour.
        incoming.refusal = file.ok() ? Text(QT_TRANSLATE_NOOP("TileRanges", "この位置から後には、色が 1 つ分もありません。"))
                                     : file.error();
        platform::ShowMessage(IncomingReport(std::span(&incoming, 1)));
        return false;
    }
    const int first = std::clamp(request.first, 0, 255);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        incoming.colours[static_cast<std::size_t>(first) + i] = colours[i];
        // Marks which entries this file sets.
        incoming.setsColour.set(static_cast<std::size_t>(first) + i);
    }
    // As for a bank, the source covers the colours that were read, counted from the clamped first
    // entry.
    incoming.paletteSource = PaletteSource{Local(request.path), request.offset, first, static_cast<int>(colours.size()),
                                           std::move(bytes), file.seen(), request.format};
    return TakeIncomingFiles(std::span(&incoming, 1));
}

// Returns the number of ranges in which something was written, not the number of tiles or colours.
int WriteBackTileSources()
{
    if (!editor.canvas) return 0;
    WindowQuestions questions;
    const WriteBackReport report = WriteBackRanges(questions);
    // Repainted before the message opens, since reloading a conflict puts the file's content in
    // place of what was drawn.
    RepaintPanes();
    if (const QString text = ReportText(report); !text.isEmpty()) platform::ShowMessage(text);
    int written = 0;
    // A range may be in the report with no units written; it does not count.
    for (const WriteBackReport::Written& range : report.written) written += range.units > 0 ? 1 : 0;
    return written;
}

// Describes where a bank was loaded from; empty for a bank number out of range and for a bank with
// no file source.
QString BankSourceText(int bank)
{
    if (bank < 0 || bank >= formats::kBankCount) return {};
    const std::optional<BankSource>& source = tileSources.banks[static_cast<std::size_t>(bank)];
    if (!source) return {};
    return Text(QT_TRANSLATE_NOOP("TileRanges", "%1：%2、%3、%4 から %5 タイル"))
        .arg(Shown(source->path), QString::fromLatin1(formats::LayoutInfo(source->layout).name),
             QString::fromLatin1(formats::ArrangementInfo(source->arrangement).name),
             QString::fromStdString(formats::ShownOffset(source->offset)))
        .arg(source->tiles);
}
