// Which kind a file is (formats::TellFileKind), for any name, size and first
// bytes. The first byte picks a name, the second a size, the rest are the
// file's first bytes. The verdict must never throw, must be the same every
// time, must read no further than the first min(size, kFileKindBytes) bytes,
// and must keep the rule's promises: a .cbb or .gcb name keeps its kind
// (a PNG aside), content alone makes a kind only at a bank's or a palette's
// exact size, and text, pictures and archives are never taken for one.

#include "formats/FileKinds.h"
#include "FuzzCheck.h"
#include "formats/GcbFormat.h"
#include "formats/IndexedPng.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

using namespace formats;

namespace {

constexpr std::string_view kNames[] = {
    "x.cbb", "X.GCB", "left.recovery", "a.png", "notes", "my.cbb/hero", "hero.Cbb.bak", "",
};

FileKindVerdict Tell(std::string_view name, std::uint64_t size, std::span<const std::uint8_t> bytes)
{
    try {
        return TellFileKind(name, size, bytes);
    } catch (...) {
        FUZZ_CHECK(!"TellFileKind threw");
    }
    return {};
}

bool Refused(const FileKindVerdict& verdict, std::initializer_list<FileRefusal> reasons)
{
    return std::find(reasons.begin(), reasons.end(), verdict.refusal) != reasons.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::string_view name = kNames[data[0] % std::size(kNames)];
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);
    std::uint64_t fileSize = bytes.size();
    switch (data[1] % 6) {
    case 1: fileSize = kGcbFileBytes; break;
    case 2: fileSize = kCbbFileBytes; break;
    case 3: fileSize = bytes.size() + 1000; break;  // more than was read
    case 4: fileSize = kPngInputLimit + 1; break;
    case 5: fileSize = bytes.size() / 2; break;  // fewer than given
    default: break;
    }

    const FileKindVerdict verdict = Tell(name, fileSize, bytes);
    FUZZ_CHECK(Tell(name, fileSize, bytes) == verdict);

    // What is read: the first min(size, kFileKindBytes) bytes, however many more are given.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kFileKindBytes));
    const std::span<const std::uint8_t> read = bytes.first(std::min(bytes.size(), wanted));
    FUZZ_CHECK(Tell(name, fileSize, read) == verdict);
    if (bytes.size() >= wanted) {
        std::vector<std::uint8_t> more(bytes.begin(), bytes.end());
        more.resize(more.size() + 64, 0x5A);
        FUZZ_CHECK(Tell(name, fileSize, more) == verdict);
    }

    FUZZ_CHECK(verdict.ok() == (verdict.refusal == FileRefusal::None));
    FUZZ_CHECK(verdict.plainName.empty() != Refused(verdict, {FileRefusal::Picture, FileRefusal::Archive}));
    const FileKind named = KindByName(name);
    const bool png = HasPngSignature(read);

    switch (verdict.kind) {
    case FileKind::Unknown:
        FUZZ_CHECK(Refused(verdict, {FileRefusal::NoKindOfSize, FileRefusal::Bitmap}));
        FUZZ_CHECK(named == FileKind::Unknown && fileSize != kGcbFileBytes && fileSize != kCbbFileBytes);
        break;
    case FileKind::Png:
        FUZZ_CHECK(Refused(verdict, {FileRefusal::PngTooLarge, FileRefusal::PngTooShort, FileRefusal::PngNoHeader,
                                     FileRefusal::PngNotIndexed, FileRefusal::PngWrongSize}));
        break;
    case FileKind::PngBank:
        FUZZ_CHECK(verdict.ok() && verdict.width == kBankSide && verdict.height == kBankSide);
        break;
    case FileKind::PngSheet:
        FUZZ_CHECK(verdict.ok() && verdict.width == kSheetWidth && verdict.height == kSheetHeight);
        break;
    case FileKind::RecoveryCopy:
        FUZZ_CHECK(verdict.ok() && named == FileKind::Unknown);
        break;
    case FileKind::Bank:
    case FileKind::Palette: {
        const std::uint64_t kindBytes = verdict.kind == FileKind::Bank ? kCbbFileBytes : kGcbFileBytes;
        if (named == verdict.kind) {
            // A kind's name keeps it whatever the content, from its size on.
            FUZZ_CHECK(verdict.ok() == (fileSize >= kindBytes));
            FUZZ_CHECK(verdict.ok() || verdict.refusal == FileRefusal::NamedButShort);
        } else {
            // By content alone: only at its exact size, and never text, a picture or an archive.
            FUZZ_CHECK(named == FileKind::Unknown && fileSize == kindBytes);
            FUZZ_CHECK(Refused(verdict, {FileRefusal::None, FileRefusal::Text, FileRefusal::Picture, FileRefusal::Archive}));
            FUZZ_CHECK(verdict.ok() == (RecognisePlainKind(read).kind == PlainKind::Unknown));
            if (verdict.ok()) FUZZ_CHECK(!IsText(read));
        }
        break;
    }
    }

    // The order: a PNG by its signature first, then a recovery copy, then names and sizes.
    const bool pngKind = verdict.kind == FileKind::Png || verdict.kind == FileKind::PngBank || verdict.kind == FileKind::PngSheet;
    FUZZ_CHECK(pngKind == png);
    if (!png) FUZZ_CHECK((verdict.kind == FileKind::RecoveryCopy) == IsRecoveryCopy(name, read));
    if (!png && named != FileKind::Unknown) FUZZ_CHECK(verdict.kind == named);
    if (png && fileSize > kPngInputLimit) FUZZ_CHECK(verdict.refusal == FileRefusal::PngTooLarge);
    return 0;
}
