/*
 * Turns files or raw bytes from outside into IncomingFile values and then puts the accepted ones
 * into the editor's work. Reading gathers everything in the IncomingFile itself: banks, colours or
 * a recovery snapshot, or else a refusal with its reason. TakeIncomingFiles is the step that
 * changes the canvas, ColorTable and tileSources, and it asks its questions before it writes.
 * IncomingReport words the refusals and the rounded colours for the user, so the same list of
 * files serves both calls.
 */
#include "incoming/IncomingFiles.h"

#include "editing/Editing.h"
#include "formats/Conversions.h"
#include "formats/FileKinds.h"
#include "formats/IndexedPng.h"
#include "formats/InputError.h"
#include "formats/PaletteFormats.h"
#include "platform/FileIo.h"
#include "platform/Messages.h"
#include "work/CbbCodec.h"
#include "work/EditorState.h"
#include "work/GcbCodec.h"
#include "work/PictureCanvas.h"
#include "work/RecoveryFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBanks = formats::kBankCount;
using formats::kBankSide;

// Looks the text up in the "IncomingFiles" context. Callers wrap each literal in
// QT_TRANSLATE_NOOP, because lupdate cannot collect a string that reaches translate() through a
// parameter.
QString Text(const char* text)
{
    return QCoreApplication::translate("IncomingFiles", text);
}

// A view, not a copy: the QByteArray must stay alive and unchanged for as long as the span is
// used.
std::span<const std::uint8_t> Bytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// The file's name as the kind rule reads it.
std::string FileName(const QFileInfo& info)
{
    // The kind rule works on bytes, so the name goes to it in the encoding the file system uses.
    return QFile::encodeName(info.fileName()).toStdString();
}

// `tried` picks the headline under which IncomingReport prints `reason`.
IncomingFile Refused(const QString& path, TriedKind tried, const QString& reason)
{
    IncomingFile file;
    file.path = path;
    file.tried = tried;
    file.refusal = reason;
    return file;
}

QString NoBankLeft()
{
    return Text(QT_TRANSLATE_NOOP("IncomingFiles", "空いているバンクがありません。"));
}

QString Unreadable()
{
    return Text(QT_TRANSLATE_NOOP("IncomingFiles", "読み込めません。"));
}

// Why `info` names no file to read (missing, a folder, a FIFO, a device), or
// nothing when it names a regular file.
QString NotARegularFile(const QFileInfo& info)
{
    // QFileInfo follows symbolic links, so a link to nothing counts as missing. The test comes
    // before any read because opening a FIFO could block.
    if (!info.exists()) return Text(QT_TRANSLATE_NOOP("IncomingFiles", "ファイルがありません。"));
    if (!info.isFile()) return Text(QT_TRANSLATE_NOOP("IncomingFiles", "通常のファイルではありません。"));
    return {};
}

// What a headline names for a file tried as `kind`.
TriedKind TriedAs(formats::FileKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (kind) {
    case formats::FileKind::Bank:
        return TriedKind::Bank;
    case formats::FileKind::Palette:
        return TriedKind::Palette;
    case formats::FileKind::Png:
    case formats::FileKind::PngBank:
    case formats::FileKind::PngSheet:
        return TriedKind::Picture;
    case formats::FileKind::RecoveryCopy:
        return TriedKind::Recovery;
    case formats::FileKind::Unknown:
        break;
    }
    return TriedKind::Unknown;
}

// The words of a refusal by the kind rule; `size` is the file's.
QString RefusalText(const formats::FileKindVerdict& verdict, qint64 size)
{
    // None leaves the switch and gives an empty string.
    switch (verdict.refusal) {
    case formats::FileRefusal::None:
        break;
    case formats::FileRefusal::NamedButShort:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "短すぎます（%1 バイト）。")).arg(size);
    case formats::FileRefusal::NoKindOfSize:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "タイルバンク（16384 バイト）でもパレット（512 バイト）でもありません（%1 バイト）。"))
            .arg(size);
    case formats::FileRefusal::Bitmap:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "ビットマップ（BMP）はバンクとしてもパレットとしても読めません。"));
    case formats::FileRefusal::Text:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "テキストファイルです。"));
    case formats::FileRefusal::Picture:
        // Pointer and length go together, so the name needs no terminating zero.
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "画像ファイル（%1）です。")).arg(QLatin1String(verdict.plainName.data(), static_cast<qsizetype>(verdict.plainName.size())));
    case formats::FileRefusal::Archive:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "%1 のファイルです。")).arg(QLatin1String(verdict.plainName.data(), static_cast<qsizetype>(verdict.plainName.size())));
    case formats::FileRefusal::PngTooLarge:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "PNGとして大きすぎます。"));
    case formats::FileRefusal::PngTooShort:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "PNGとして短すぎます。"));
    case formats::FileRefusal::PngNoHeader:
        // Shares its source text, and so its translation, with the read errors of PictureFromPng;
        // only the part in brackets differs.
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "PNGとして読めません（%1）。")).arg(QStringLiteral("IHDR"));
    case formats::FileRefusal::PngNotIndexed:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "インデックスカラー（パレット）のPNGではありません。"));
    // Each arg() fills the lowest-numbered marker left, so the width has to come before the
    // height.
    case formats::FileRefusal::PngWrongSize:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "PNGの大きさが 128x128 でも 512x256 でもありません（%1x%2）。"))
            .arg(verdict.width)
            .arg(verdict.height);
    }
    return {};
}

// Keeps the bank as CBB bytes, which WriteIncomingBank decodes once the file is taken. `bytes`
// must hold at least kCbbFileBytes, since first() on a shorter span is undefined; both callers
// check this. Bytes after those are ignored.
IncomingFile BankFromBytes(const QString& path, const QByteArray& bytes, int bank)
{
    // A number outside 0..kBanks-1, such as -1, is answered as no bank being left.
    if (bank < 0 || bank >= kBanks) return Refused(path, TriedKind::Bank, NoBankLeft());
    IncomingFile file;
    file.path = path;
    file.tried = TriedKind::Bank;
    const auto cbb = Bytes(bytes).first(kCbbFileBytes);
    // The pixels stay empty and the bank has no source range, so taking it clears the one noted
    // for that bank.
    file.banks.push_back({bank, std::vector<std::uint8_t>(cbb.begin(), cbb.end()), {}, std::nullopt});
    return file;
}

// Needs at least kGcbFileBytes, as the callers check; a longer input is read only up to there.
IncomingFile PaletteFromBytes(const QString& path, const QByteArray& bytes)
{
    IncomingFile file;
    file.path = path;
    file.tried = TriedKind::Palette;
    DecodeGcbColours(Bytes(bytes).first<kGcbFileBytes>(), file.colours);
    // A GCB gives all 256 entries, unlike a PNG, whose palette may be shorter.
    file.setsColour.set();
    return file;
}

// An indexed PNG that TellFileKind took as a bank (bank `bank`) or as a sheet
// in the editor's layout (all eight banks), with the palette entries its PLTE holds.
IncomingFile PictureFromPng(const QString& path, const QByteArray& bytes, bool sheet, int bank)
{
    const auto png = Bytes(bytes);
    const int width = sheet ? formats::kSheetWidth : kBankSide;
    const int height = sheet ? formats::kSheetHeight : kBankSide;
    // A sheet has a place for every bank, so `bank` counts only for a picture of a single bank.
    if (!sheet && (bank < 0 || bank >= kBanks)) return Refused(path, TriedKind::Picture, NoBankLeft());
    try {
        // An InputError from this call or the next refuses the whole picture before any bank is
        // cut out of it.
        const formats::IndexedImage image = formats::ReadIndexedPng(png, width, height);
        formats::RequireIndicesInPalette(image, 0, 0, image.width, image.height);
        IncomingFile file;
        file.path = path;
        file.tried = TriedKind::Picture;
        // Runs over all banks for a sheet, and exactly once, with b == bank, for a single one.
        for (int b = sheet ? 0 : bank; b < (sheet ? kBanks : bank + 1); ++b) {
            // A single bank's picture starts at its own corner, wherever the bank will lie in the
            // editor.
            const int left = sheet ? formats::SheetPlaceOf(b).x : 0;
            const int top = sheet ? formats::SheetPlaceOf(b).y : 0;
            IncomingBank incoming{b, {}, std::vector<std::uint8_t>(kBankSide * kBankSide), std::nullopt};
            // Cuts the bank out row by row, since a sheet's rows are wider than a bank's. In an
            // image 512 wide with left 128 and top 0, row 1 starts at pixel 1 * 512 + 128 = 640.
            for (int y = 0; y < kBankSide; ++y)
                std::memcpy(&incoming.pixels[static_cast<std::size_t>(y) * kBankSide],
                            &image.pixels[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(image.width) +
                                          static_cast<std::size_t>(left)],
                            kBankSide);
            file.banks.push_back(std::move(incoming));
        }
        // What a GCB can hold, so that what is shown is what is saved.
        for (std::size_t i = 0; i < image.palette.size() && i < file.colours.size(); ++i) {
            // The top byte is dropped first, so that it cannot make an equal colour look changed
            // below.
            const std::uint32_t colour = image.palette[i] & 0x00FFFFFFu;
            // A colour beyond fifteen bits goes to a GCB word and back, which gives the colour
            // that word shows.
            file.colours[i] = FitsFifteenBits(colour) ? colour : GcbWordToColour(formats::RoundToGcbWord(colour));
            if (file.colours[i] != colour) ++file.roundedColours;
            // Only entries the PNG has are marked. One with 16 colours sets entries 0..15, and
            // TakeIncomingFiles leaves the editor's entries 16..255 alone.
            file.setsColour.set(i);
        }
        return file;
    } catch (const formats::InputError& error) {
        // The place goes before the message when the error names one.
        return Refused(path, TriedKind::Picture,
                       Text(QT_TRANSLATE_NOOP("IncomingFiles", "PNGとして読めません（%1）。"))
                           .arg(QString::fromStdString(formats::Printable(
                               error.place.empty() ? error.what() : error.place + ": " + error.what()))));
    }
}

IncomingFile RecoveryFromFile(const QString& path, const QFileInfo& info)
{
    // One byte past the limit, so that a longer file does not arrive cut to exactly the largest
    // allowed length.
    const auto bytes = platform::ReadFileBounded(path, kRecoveryFileMaxBytes + 1);
    if (!bytes) return Refused(path, TriedKind::Recovery, Unreadable());
    std::optional<WorkSnapshot> work = DecodeRecovery(Bytes(*bytes));
    if (!work)
        return Refused(path, TriedKind::Recovery,
                       Text(QT_TRANSLATE_NOOP("IncomingFiles", "途中で切れているか壊れています（%1 バイト）。")).arg(bytes->size()));
    IncomingFile file;
    file.path = path;
    file.tried = TriedKind::Recovery;
    file.recovery = std::move(work);
    // RestoreQuestion shows this time, so the user can tell which work is offered.
    file.modified = info.lastModified();
    return file;
}

// A file named on the command line or dropped: told by its name and content
// (formats::TellFileKind).
IncomingFile ReadAnyFile(const QString& path, int bank)
{
    const QFileInfo info(path);
    const std::string name = FileName(info);
    // Until the content has been read, the name alone decides the headline, so a missing or
    // unreadable file is still reported under the kind it was named as.
    const TriedKind named = TriedAs(formats::KindByName(name));
    if (const QString refusal = NotARegularFile(info); !refusal.isEmpty()) return Refused(path, named, refusal);
    const qint64 size = info.size();

    // These bytes serve the kind rule and are also all that a bank or palette is made from below,
    // so kFileKindBytes must not be smaller than kCbbFileBytes or kGcbFileBytes.
    const auto head = platform::ReadFileBounded(path, formats::kFileKindBytes);
    if (!head) return Refused(path, named, Unreadable());
    const formats::FileKindVerdict verdict = formats::TellFileKind(name, static_cast<std::uint64_t>(size), Bytes(*head));
    // From here on the headline follows the verdict on name, size and content, no longer the name
    // alone.
    const TriedKind tried = TriedAs(verdict.kind);
    switch (verdict.kind) {
    case formats::FileKind::Png:
    case formats::FileKind::PngBank:
    case formats::FileKind::PngSheet: {
        if (!verdict.ok()) return Refused(path, tried, RefusalText(verdict, size));
        // The head may be only part of a PNG, so the file is read again. The extra byte makes a
        // file over the limit show itself in the test below.
        const auto file = platform::ReadFileBounded(path, formats::kPngInputLimit + 1);
        if (!file) return Refused(path, tried, Unreadable());
        // Grown since its size was taken.
        if (static_cast<std::size_t>(file->size()) > formats::kPngInputLimit)
            return Refused(path, tried, RefusalText({verdict.kind, formats::FileRefusal::PngTooLarge, {}, 0, 0}, size));
        return PictureFromPng(path, *file, verdict.kind == formats::FileKind::PngSheet, bank);
    }
    case formats::FileKind::RecoveryCopy:
        // The verdict's refusal is not looked at here: DecodeRecovery decides whether the copy can
        // be used.
        return RecoveryFromFile(path, info);
    case formats::FileKind::Bank:
    case formats::FileKind::Palette:
    case formats::FileKind::Unknown:
        break;
    }
    // Refused by its name and size, before its content counts.
    if (verdict.kind == formats::FileKind::Unknown || verdict.refusal == formats::FileRefusal::NamedButShort)
        return Refused(path, tried, RefusalText(verdict, size));
    const bool palette = verdict.kind == formats::FileKind::Palette;
    // Stands before the content's refusals, so with no bank left that is the reason given,
    // whatever the bytes hold. A palette needs no bank.
    if (!palette && (bank < 0 || bank >= kBanks)) return Refused(path, tried, NoBankLeft());
    // Measures what was really read, not the size taken earlier: the two builders below slice off
    // this many bytes without a check of their own.
    if (static_cast<std::size_t>(head->size()) < (palette ? kGcbFileBytes : kCbbFileBytes))
        return Refused(path, tried, Unreadable());
    if (!verdict.ok()) return Refused(path, tried, RefusalText(verdict, size));
    return palette ? PaletteFromBytes(path, *head) : BankFromBytes(path, *head, bank);
}

// "BANK0, BANK3" for the banks of `banks` that are marked.
QString BankNames(const std::bitset<kBanks>& banks)
{
    // Names come in bank order; no marked bank gives an empty string.
    QStringList names;
    for (int bank = 0; bank < kBanks; ++bank)
        if (banks.test(static_cast<std::size_t>(bank))) names.append(QStringLiteral("BANK%1").arg(bank));
    return names.join(QStringLiteral(", "));
}

// Asks before unsaved work is replaced; true when nothing unsaved is at stake
// or the answer is Yes.
bool MayReplaceUnsavedWork(const std::bitset<kBanks>& banks, const std::bitset<256>& colours)
{
    // Only banks that are both about to be replaced and unsaved count, so unsaved work elsewhere
    // raises no question.
    std::bitset<kBanks> unsavedBanks;
    for (int bank = 0; bank < kBanks; ++bank)
        if (banks.test(static_cast<std::size_t>(bank)) && BankUnsaved(bank)) unsavedBanks.set(static_cast<std::size_t>(bank));
    // The question names the palette as a whole, so the search ends at the first unsaved entry.
    bool unsavedPalette = false;
    for (int entry = 0; entry < 256 && !unsavedPalette; ++entry)
        unsavedPalette = colours.test(static_cast<std::size_t>(entry)) && PaletteEntryUnsaved(entry);
    if (unsavedBanks.none() && !unsavedPalette) return true;
    QString question;
    if (unsavedBanks.none())
        question = Text(QT_TRANSLATE_NOOP("IncomingFiles", "パレットが保存されていません。置き換えますか？"));
    else if (!unsavedPalette)
        question = Text(QT_TRANSLATE_NOOP("IncomingFiles", "%1 が保存されていません。置き換えますか？")).arg(BankNames(unsavedBanks));
    else
        question = Text(QT_TRANSLATE_NOOP("IncomingFiles", "%1 とパレットが保存されていません。置き換えますか？")).arg(BankNames(unsavedBanks));
    return platform::Dialogs().AskYesNo(question);
}

// Puts one bank at its place on the canvas, from either form an IncomingBank can have. Without CBB
// bytes, `pixels` must hold kBankSide * kBankSide bytes.
void WriteIncomingBank(const IncomingBank& incoming)
{
    const Rect& r = editor.bankRects[static_cast<std::size_t>(incoming.bank)];
    if (!incoming.cbb.empty()) {
        // The fixed-size span takes its length on trust, so `cbb` must hold at least
        // kCbbFileBytes, as BankFromBytes makes it.
        DecodeCbbBank(r.left, r.top, std::span<const std::uint8_t, kCbbFileBytes>(incoming.cbb.data(), kCbbFileBytes));
        return;
    }
    // Copied a row at a time, because the bank is only a part of the canvas and its rows do not
    // follow each other there.
    for (int y = 0; y < kBankSide; ++y)
        std::memcpy(&CanvasPixel(editor.canvas, r.left, r.top + y), &incoming.pixels[static_cast<std::size_t>(y) * kBankSide],
                    kBankSide);
}

}  // namespace

// Reads no more than the signature's length. A file that cannot be read gives an empty span, which
// leaves IsRecoveryCopy only the name.
bool LooksLikeRecoveryCopy(const QString& path)
{
    const auto head = platform::ReadFileBounded(path, formats::kRecoverySignature.size());
    return formats::IsRecoveryCopy(FileName(QFileInfo(path)), head ? Bytes(*head) : std::span<const std::uint8_t>());
}

// Any kind other than Palette is treated as a bank. The path stays empty, as bytes alone have
// none; ReadIncomingFile fills it in.
IncomingFile IncomingFromBytes(const QByteArray& bytes, IncomingKind kind, int bank)
{
    const bool palette = kind == IncomingKind::Palette;
    const std::size_t needed = palette ? kGcbFileBytes : kCbbFileBytes;
    // Upholds the length that PaletteFromBytes and BankFromBytes rely on. Longer input passes, and
    // only its first bytes are used.
    if (static_cast<std::size_t>(bytes.size()) < needed)
        return Refused({}, palette ? TriedKind::Palette : TriedKind::Bank,
                       RefusalText({palette ? formats::FileKind::Palette : formats::FileKind::Bank,
                                    formats::FileRefusal::NamedButShort, {}, 0, 0},
                                   bytes.size()));
    return palette ? PaletteFromBytes({}, bytes) : BankFromBytes({}, bytes, bank);
}

IncomingFile ReadIncomingFile(const QString& path, IncomingKind kind, int firstBank)
{
    // Here the kind is found from name and content, while the rest of the function holds to the
    // kind the caller asked for.
    if (kind == IncomingKind::Any) return ReadAnyFile(path, firstBank);
    // The load window: the name it derived, or the same name with its
    // extension in another case; of a longer file only the first bytes.
    const bool palette = kind == IncomingKind::Palette;
    const TriedKind tried = palette ? TriedKind::Palette : TriedKind::Bank;
    // Refusals and result carry this name, the one really opened, which may differ from `path` in
    // the case of its extension.
    const QString name = platform::WithExtensionInAnyCase(path);
    if (const QString refusal = NotARegularFile(QFileInfo(name)); !refusal.isEmpty()) return Refused(name, tried, refusal);
    const std::size_t needed = palette ? kGcbFileBytes : kCbbFileBytes;
    const auto bytes = platform::ReadFileBounded(name, needed);
    if (!bytes) return Refused(name, tried, Unreadable());
    // Too short, and said what it is when that is plain (a picture chosen by mistake).
    if (static_cast<std::size_t>(bytes->size()) < needed) {
        // When nothing else is recognised, the short bytes go on to IncomingFromBytes, which
        // refuses them as too short.
        const formats::FileKindVerdict other = formats::PlainlySomethingElse(
            palette ? formats::FileKind::Palette : formats::FileKind::Bank, Bytes(*bytes));
        // The read stopped before its bound, so the number of bytes read is the file's length.
        if (!other.ok()) return Refused(name, tried, RefusalText(other, bytes->size()));
    }
    IncomingFile file = IncomingFromBytes(*bytes, kind, firstBank);
    file.path = name;
    return file;
}

// Works in two passes: the first gathers what the files would replace and asks, the second writes.
// False therefore means that nothing was changed: no canvas, no file left to take, or a No to
// replacing unsaved work.
bool TakeIncomingFiles(std::span<const IncomingFile> files, TakeMode mode)
{
    if (!editor.canvas) return false;
    std::vector<const IncomingFile*> taken;
    std::bitset<kBanks> banks;
    std::bitset<256> colours;
    for (const IncomingFile& file : files) {
        // Refused files are passed over without a word; telling the user is left to
        // IncomingReport.
        if (!file.ok()) continue;
        if (file.recovery) {
            // A No here leaves out this recovery copy alone, and the other files go on. At the
            // start of work this question is not asked.
            if (mode == TakeMode::Replace && !platform::Dialogs().AskYesNo(RestoreQuestion(file.modified))) continue;
            // A recovery copy replaces everything, so every bank and colour counts when unsaved
            // work is looked for.
            banks.set();
            colours.set();
        }
        // The bank number must be within 0..kBanks-1: bitset::set throws std::out_of_range for
        // others.
        for (const IncomingBank& bank : file.banks) banks.set(static_cast<std::size_t>(bank.bank));
        colours |= file.setsColour;
        taken.push_back(&file);
    }
    if (taken.empty()) return false;
    // One question covers all the files together, and a No gives up the whole load.
    if (mode == TakeMode::Replace && !MayReplaceUnsavedWork(banks, colours)) return false;

    // A change still pending is a step of its own, apart from the load's.
    if (mode == TakeMode::Replace) RecordHistoryStep();
    // Files are written in the order given, so a later one wins: of two palettes that both set
    // entry 5, the second one's colour stays.
    for (const IncomingFile* file : taken) {
        if (file->recovery) {
            // Every bank, the palette and what was saved of them, as they were.
            RestoreWork(*file->recovery);
            // The snapshot stands for the whole state, so the steps for single banks and entries
            // are skipped.
            continue;
        }
        for (const IncomingBank& bank : file->banks) {
            WriteIncomingBank(bank);
            // A bank keeps the range it came from, and a bank file clears it.
            tileSources.banks[static_cast<std::size_t>(bank.bank)] = bank.source;
            // Marks and the history step belong to Replace alone; at the start of work neither is
            // made here.
            if (mode == TakeMode::Replace) MarkBankLoaded(bank.bank);
        }
        for (int entry = 0; entry < 256; ++entry) {
            // Entries the file does not set keep both their colour and their noted range.
            if (!file->setsColour.test(static_cast<std::size_t>(entry))) continue;
            ColorTable[static_cast<std::size_t>(entry)] = file->colours[static_cast<std::size_t>(entry)];
            if (mode == TakeMode::Replace) MarkPaletteEntryLoaded(entry);
            // A palette file over entries of a range takes their place.
            if (!file->paletteSource) ForgetPaletteEntries(tileSources, entry, 1);
        }
        // Noted once for the file, after its colours are in; the loop above has forgotten no
        // entries for such a file.
        if (file->paletteSource) TakePaletteRange(tileSources, *file->paletteSource);
    }
    // At the start of work the function ends without ShowWorkAnew.
    if (mode == TakeMode::StartOfWork) return true;
    // The end of the handler makes everything of one load, command line or
    // drop one step, its marks with it.
    ShowWorkAnew();
    return true;
}

// The first two headlines are looked up in the "LoadWindow" context, the others in
// "IncomingFiles". A context or text that no longer matches its translation entry makes Qt show
// the source text.
QString RefusalHeadline(TriedKind kind)
{
    switch (kind) {
    case TriedKind::Bank:
        return QCoreApplication::translate("LoadWindow", "ＣＢＢファイルの読込に失敗しました。");
    case TriedKind::Palette:
        return QCoreApplication::translate("LoadWindow", "ＧＣＢファイルの読込に失敗しました。");
    case TriedKind::Picture:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "ＰＮＧファイルの読込に失敗しました。"));
    case TriedKind::Recovery:
        return Text(QT_TRANSLATE_NOOP("IncomingFiles", "復元用のファイルの読込に失敗しました。"));
    case TriedKind::Unknown:
        break;
    }
    return Text(QT_TRANSLATE_NOOP("IncomingFiles", "ファイルの読込に失敗しました。"));
}

// Gives one block for each kind refused, then one line for each accepted file with rounded
// colours, all set apart by blank lines. With nothing to tell, the result is empty.
QString IncomingReport(std::span<const IncomingFile> files)
{
    // Refusals grouped under the headline of their kind, in the order met.
    QList<TriedKind> kinds;
    // A kind is added only once. Refusals as Picture, Bank, Picture give two blocks, the Picture
    // one first with two lines under its headline.
    for (const IncomingFile& file : files)
        if (!file.ok() && !kinds.contains(file.tried)) kinds.append(file.tried);
    QStringList parts;
    for (const TriedKind kind : kinds) {
        QStringList lines{RefusalHeadline(kind)};
        for (const IncomingFile& file : files)
            if (!file.ok() && file.tried == kind)
                lines.append(QDir::toNativeSeparators(file.path) + QStringLiteral(": ") + file.refusal);
        parts.append(lines.join(QLatin1Char('\n')));
    }
    // These files were accepted, so their notes follow the refusals and carry no headline.
    for (const IncomingFile& file : files)
        if (file.ok() && file.roundedColours > 0)
            parts.append(QDir::toNativeSeparators(file.path) + QStringLiteral(": ") +
                         Text(QT_TRANSLATE_NOOP("IncomingFiles", "%1 色を、15 ビットで表せる最も近い色にしました。"))
                             .arg(file.roundedColours));
    return parts.join(QStringLiteral("\n\n"));
}

// `modified` is the recovery file's time of last change, as RecoveryFromFile noted it.
QString RestoreQuestion(const QDateTime& modified)
{
    return QCoreApplication::translate("RecoverySession", "前回正常に終了しなかったときの作業が残っています（%1）。\n復元しますか？")
        .arg(modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
