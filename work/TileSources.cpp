/*
 * Records which ranges of files the banks and palette entries came from, and turns that record
 * into bytes and back for the recovery copy. Taking a palette range first cuts its entries out of
 * the older ranges, which keeps the list sorted and free of overlaps. WhereFrom strips the bytes
 * held from a copy of the record, and HeldRanges, which keeps those bytes by path, offset and
 * length, puts them back. The decoder checks each record's fields and rebuilds the palette list
 * through TakePaletteRange, so it keeps the same order whatever order the records come in.
 */
#include "work/TileSources.h"

#include <algorithm>

TileSources tileSources;

namespace {

constexpr std::size_t kMaxPath = 4096;

// Cuts at the last forward slash; a path without one is returned whole.
std::string ShortName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the lowest bytes first and drops what does not fit: 0x1234 in 2 bytes gives 34 12.
// Callers keep values within the width they name.
void Put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads fields in order and remembers failure: once a read runs past the end, ok() stays false,
// and that read gives 0 or an empty text. Callers may therefore read several fields and check
// once. done() alone does not prove success, since an overrun by Get also leaves the position at
// the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Get(int bytes)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            if (at_ >= bytes_.size()) {
                ok_ = false;
                return 0;
            }
            value |= static_cast<std::uint64_t>(bytes_[at_++]) << (8 * i);
        }
        return value;
    }
    std::string Text(std::size_t size)
    {
        // The size is compared with what remains rather than added to the position, so a large
        // size cannot overflow.
        if (size > bytes_.size() - std::min(at_, bytes_.size())) {
            ok_ = false;
            return {};
        }
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return text;
    }
    bool ok() const { return ok_; }
    bool done() const { return at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

void PutName(std::vector<std::uint8_t>& out, const std::string& path)
{
    Put(out, path.size(), 2);
    out.insert(out.end(), path.begin(), path.end());
}

bool GetName(Reader& in, std::string& path)
{
    const std::size_t size = static_cast<std::size_t>(in.Get(2));
    // A length of 0 is refused, which also catches a length that could not be read, as Get gives 0
    // then.
    if (size == 0 || size > kMaxPath) return false;
    path = in.Text(size);
    return in.ok();
}

void PutHeld(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& held, const files::FileSeen& seen)
{
    Put(out, seen.size, 8);
    Put(out, static_cast<std::uint64_t>(seen.modifiedNs), 8);
    Put(out, held.size(), 4);
    out.insert(out.end(), held.begin(), held.end());
}

// Reads what PutHeld wrote. `expected` is the byte length of the range, so the caller must have
// read and checked the fields it follows from.
bool GetHeld(Reader& in, std::vector<std::uint8_t>& held, files::FileSeen& seen, std::size_t expected)
{
    seen.size = in.Get(8);
    seen.modifiedNs = static_cast<std::int64_t>(in.Get(8));
    const std::size_t size = static_cast<std::size_t>(in.Get(4));
    // Either no bytes are known (0) or the whole range is there; a partial one would no longer
    // line up with its tiles or colours.
    if (size != 0 && size != expected) return false;
    const std::string bytes = in.Text(size);
    held.assign(bytes.begin(), bytes.end());
    return in.ok();
}

// Records of the first kinds, from copies made before ranges kept their
// bytes, start their file with a stamp that is of no use now.
void SkipStamp(Reader& in)
{
    // The stamp is 36 bytes, four of 8 and one of 4, and all must be passed to reach the name.
    in.Get(8);
    in.Get(8);
    in.Get(8);
    in.Get(8);
    in.Get(4);
}

// An arrangement as a bank record keeps it: u8 0, 1 or 2 for rows, 8x16 and
// 16x16, as older copies have them; u8 3 for another sprite, then u8 width
// and u8 height in tiles and u8 order (0 rows, 1 columns).
constexpr std::uint64_t kSpriteShape = 3;

// Codes below 3 take one byte. Any other arrangement takes four: a sprite 4 tiles wide and 2 high,
// ordered by columns, is written 3, 4, 2, 1.
void PutArrangement(std::vector<std::uint8_t>& out, formats::TileArrangement arrangement)
{
    const int code = static_cast<int>(arrangement);
    if (code < static_cast<int>(kSpriteShape)) {
        Put(out, static_cast<std::uint64_t>(code), 1);
        return;
    }
    Put(out, kSpriteShape, 1);
    Put(out, static_cast<std::uint64_t>(arrangement.width()), 1);
    Put(out, static_cast<std::uint64_t>(arrangement.height()), 1);
    Put(out, arrangement.columns() ? 1 : 0, 1);
}

std::optional<formats::TileArrangement> GetArrangement(Reader& in)
{
    const std::uint64_t code = in.Get(1);
    // A failed read gives code 0 and lands here as well; the ok() check that ends
    // DecodeTileSources turns it down.
    if (code < kSpriteShape) return formats::TileArrangement::FromCode(static_cast<int>(code));
    if (code != kSpriteShape) return std::nullopt;
    const std::uint64_t width = in.Get(1);
    const std::uint64_t height = in.Get(1);
    const std::uint64_t order = in.Get(1);
    if (order > 1) return std::nullopt;
    return formats::TileArrangement::Sprite(static_cast<int>(width), static_cast<int>(height), order == 1);
}

}  // namespace

bool TileSources::empty() const
{
    return palette.empty() && std::none_of(banks.begin(), banks.end(), [](const auto& bank) { return bank.has_value(); });
}

std::size_t RangeBytes(const BankSource& source)
{
    return formats::TileRangeBytes(source.layout, source.tiles);
}

std::size_t RangeBytes(const PaletteSource& source)
{
    return formats::ColourWordInfo(source.format).bytes * static_cast<std::size_t>(source.count);
}

TileSources WhereFrom(const TileSources& sources)
{
    // Works on a copy, so the caller's record keeps its bytes.
    TileSources where = sources;
    for (std::optional<BankSource>& bank : where.banks) {
        if (!bank) continue;
        bank->held.clear();
        bank->seen = {};
    }
    for (PaletteSource& range : where.palette) {
        range.held.clear();
        range.seen = {};
    }
    return where;
}

namespace {

bool SameBankPlace(const std::optional<BankSource>& a, const std::optional<BankSource>& b)
{
    // Two banks without a source agree; one with and one without differ.
    if (!a || !b) return a.has_value() == b.has_value();
    return a->path == b->path && a->layout == b->layout && a->arrangement == b->arrangement && a->offset == b->offset &&
           a->tiles == b->tiles;
}

bool SamePalettePlace(const PaletteSource& a, const PaletteSource& b)
{
    return a.path == b.path && a.offset == b.offset && a.first == b.first && a.count == b.count && a.format == b.format;
}

}  // namespace

bool SameWhereFrom(const TileSources& a, const TileSources& b)
{
    for (std::size_t bank = 0; bank < a.banks.size(); ++bank)
        if (!SameBankPlace(a.banks[bank], b.banks[bank])) return false;
    // Given both ends, std::equal also compares the number of ranges. Pairing them by position is
    // enough because the list is sorted by first entry, but entries 0-15 as one range differ from
    // the same entries as 0-7 and 8-15.
    return std::equal(a.palette.begin(), a.palette.end(), b.palette.begin(), b.palette.end(), SamePalettePlace);
}

template <typename Source>
void HeldRanges::RememberOne(const Source& source)
{
    // A source that knows no bytes must not replace bytes already kept for its range.
    if (source.held.empty()) return;
    for (Range& range : ranges_) {
        // Path, offset and length together name a range. A match is overwritten, so there is one
        // record for each such range and it holds the latest bytes.
        if (range.path == source.path && range.offset == source.offset && range.held.size() == source.held.size()) {
            range.held = source.held;
            range.seen = source.seen;
            return;
        }
    }
    ranges_.push_back(Range{source.path, source.offset, source.held, source.seen});
}

// Looks up by the length the source's range should have, not by the bytes it holds, as those may
// have been stripped. A source with no match keeps what it has.
template <typename Source>
void HeldRanges::AttachOne(Source& source) const
{
    for (const Range& range : ranges_) {
        // A range of another length at that offset (another layout or
        // count) is another range.
        if (range.path == source.path && range.offset == source.offset && range.held.size() == RangeBytes(source)) {
            source.held = range.held;
            source.seen = range.seen;
            return;
        }
    }
}

void HeldRanges::Remember(const TileSources& sources)
{
    for (const std::optional<BankSource>& bank : sources.banks)
        if (bank) RememberOne(*bank);
    for (const PaletteSource& range : sources.palette) RememberOne(range);
}

void HeldRanges::Attach(TileSources& sources) const
{
    for (std::optional<BankSource>& bank : sources.banks)
        if (bank) AttachOne(*bank);
    for (PaletteSource& range : sources.palette) AttachOne(range);
}

namespace {

// The entries of `range` from `from` on, `count` of them, with their bytes.
PaletteSource PartOf(const PaletteSource& range, int from, int count)
{
    // The wanted entries must lie inside the range. Path, format and stamp carry over; offset,
    // first entry, count and bytes move along. With two-byte words, entries 20-23 of a range that
    // starts at entry 16 and offset 1024 skip 4 words: the part starts at offset 1032 and holds
    // bytes 8 to 15.
    PaletteSource part = range;
    const std::size_t wordBytes = formats::ColourWordInfo(range.format).bytes;
    const auto skipped = static_cast<std::size_t>(from - range.first);
    part.offset = range.offset + wordBytes * skipped;
    part.first = from;
    part.count = count;
    // Bytes can be cut only when the whole range is held; otherwise the positions below would lie
    // outside them, and the part holds none.
    if (range.held.size() == RangeBytes(range))
        part.held.assign(range.held.begin() + static_cast<std::ptrdiff_t>(wordBytes * skipped),
                         range.held.begin() +
                             static_cast<std::ptrdiff_t>(wordBytes * (skipped + static_cast<std::size_t>(count))));
    else
        part.held.clear();
    return part;
}

}  // namespace

void ForgetPaletteEntries(TileSources& sources, int first, int count)
{
    // The list is built anew in the old order, and the pieces of a cut range take its place, so it
    // stays sorted.
    std::vector<PaletteSource> kept;
    for (const PaletteSource& range : sources.palette) {
        const int end = range.first + range.count;
        // Ends are exclusive, so a range that just touches the forgotten entries is kept whole.
        if (end <= first || range.first >= first + count) {
            kept.push_back(range);
            continue;
        }
        // Both tests can hold for one range: forgetting 4-7 out of 0-15 leaves 0-3 and 8-15. When
        // neither holds, the range lies wholly within the forgotten entries and goes.
        if (range.first < first) kept.push_back(PartOf(range, range.first, first - range.first));
        if (end > first + count) kept.push_back(PartOf(range, first + count, end - (first + count)));
    }
    sources.palette = std::move(kept);
}

void TakePaletteRange(TileSources& sources, const PaletteSource& source)
{
    // Clearing the entries first is what keeps ranges from overlapping after the insert. `source`
    // must not refer to an element of sources.palette, because this call replaces that list.
    ForgetPaletteEntries(sources, source.first, source.count);
    const auto at = std::find_if(sources.palette.begin(), sources.palette.end(),
                                 [&](const PaletteSource& range) { return range.first > source.first; });
    // Goes before the first range that starts later, or at the end when there is none.
    sources.palette.insert(at, source);
}

std::string DescribeBankSource(const BankSource& source)
{
    return ShortName(source.path) + ": " + formats::LayoutInfo(source.layout).name + ", " +
           formats::ArrangementInfo(source.arrangement).name + ", " +
           formats::Counted(static_cast<unsigned>(source.tiles), "tile", "tiles") + " from offset " +
           formats::ShownOffset(source.offset);
}

std::string DescribePaletteSource(const PaletteSource& source)
{
    return ShortName(source.path) + ": " + formats::ColourWordInfo(source.format).name + ", colours " +
           std::to_string(source.first) + "-" +
           std::to_string(source.first + source.count - 1) + " from offset " + formats::ShownOffset(source.offset);
}

// Records: u8 kind and u8 bank, the file's name (u16 length, bytes), then for
// a bank (kind 3) u8 layout, the arrangement (PutArrangement), u64 offset,
// u16 tiles, no more than the arrangement places; for the
// palette (kind 5) u64 offset, u16 first, u16 count, u8 colour words' format;
// then the file as seen (u64 size, i64 last change in ns) and the bytes held
// (u32 length, bytes). From older copies: kind 4, the palette without its
// format, whose words are bgr15; kinds 1 and 2 with a file stamp before the
// name and no bytes held.
namespace {

// These numbers stand in written copies, so an existing one must keep its meaning and a new record
// layout needs a new number.
enum RecordKind : std::uint8_t { kOldBank = 1, kOldPalette = 2, kBank = 3, kBgr15Palette = 4, kPalette = 5 };

// A source that fails this is left out of the record, while the others are still written. The path
// limits match those of GetName, which would otherwise refuse the whole record on reading.
bool Encodable(const std::string& path, const std::vector<std::uint8_t>& held)
{
    return !path.empty() && path.size() <= kMaxPath && held.size() <= kHeldBytesMax;
}

}  // namespace

std::vector<std::uint8_t> EncodeTileSources(const TileSources& sources)
{
    std::vector<std::uint8_t> out;
    std::uint32_t count = 0;
    // Room for the count, which is known only after the loops, since sources may be skipped.
    Put(out, 0, 4);
    for (std::size_t bank = 0; bank < sources.banks.size(); ++bank) {
        const std::optional<BankSource>& source = sources.banks[bank];
        if (!source || !Encodable(source->path, source->held)) continue;
        Put(out, kBank, 1);
        Put(out, bank, 1);
        PutName(out, source->path);
        Put(out, static_cast<std::uint64_t>(source->layout), 1);
        PutArrangement(out, source->arrangement);
        Put(out, source->offset, 8);
        Put(out, static_cast<std::uint64_t>(source->tiles), 2);
        PutHeld(out, source->held, source->seen);
        ++count;
    }
    for (const PaletteSource* source = sources.palette.data(); source != sources.palette.data() + sources.palette.size(); ++source) {
        if (!Encodable(source->path, source->held)) continue;
        Put(out, kPalette, 1);
        // The palette has no bank, but the byte is written so that all kinds start alike.
        Put(out, 0, 1);
        PutName(out, source->path);
        Put(out, source->offset, 8);
        Put(out, static_cast<std::uint64_t>(source->first), 2);
        Put(out, static_cast<std::uint64_t>(source->count), 2);
        Put(out, static_cast<std::uint64_t>(source->format), 1);
        PutHeld(out, source->held, source->seen);
        ++count;
    }
    // Fills in the count, lowest byte first, as Put would have written it.
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (8 * i));
    return out;
}

std::optional<TileSources> DecodeTileSources(std::span<const std::uint8_t> bytes)
{
    Reader in(bytes);
    TileSources sources;
    const std::uint64_t count = in.Get(4);
    // Bounds the loop before any record is read: one record for each bank and one for each of 256
    // palette entries is the most that can be needed.
    if (count > sources.banks.size() + 256) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t kind = in.Get(1);
        const std::uint64_t bank = in.Get(1);
        const bool old = kind == kOldBank || kind == kOldPalette;
        // The stamp of the old kinds stands between the bank byte and the name, so it has to be
        // skipped here.
        if (old) SkipStamp(in);
        std::string path;
        if (!GetName(in, path)) return std::nullopt;
        if (kind == kBank || kind == kOldBank) {
            BankSource source;
            source.path = path;
            const std::uint64_t layout = in.Get(1);
            const std::optional<formats::TileArrangement> arrangement = GetArrangement(in);
            source.offset = in.Get(8);
            source.tiles = static_cast<int>(in.Get(2));
            // These checks come before the bank is used as an index, the layout is cast to its
            // enum and the arrangement is dereferenced.
            if (bank >= sources.banks.size() || layout >= formats::TileLayouts().size() || !arrangement ||
                source.tiles < 1 || source.tiles > arrangement->bankTiles())
                return std::nullopt;
            source.layout = static_cast<formats::TileLayout>(layout);
            source.arrangement = *arrangement;
            // Comes last because the expected length needs the layout and the tile count. Old
            // kinds end before this, and their source holds no bytes.
            if (!old && !GetHeld(in, source.held, source.seen, formats::TileRangeBytes(source.layout, source.tiles)))
                return std::nullopt;
            // A second record for the same bank replaces the first.
            sources.banks[bank] = source;
        } else if (kind == kPalette || kind == kBgr15Palette || kind == kOldPalette) {
            PaletteSource source;
            source.path = path;
            source.offset = in.Get(8);
            source.first = static_cast<int>(in.Get(2));
            source.count = static_cast<int>(in.Get(2));
            // The format byte is read only for the kind that has one; reading it for the others
            // would shift all that follows.
            const std::uint64_t format =
                kind == kPalette ? in.Get(1) : static_cast<std::uint64_t>(formats::ColourWordFormat::Bgr15);
            // Both numbers come from 2 bytes, so their sum cannot overflow an int. First 240 with
            // count 16 is the last fit, ending at entry 255.
            if (source.first < 0 || source.count < 1 || source.first + source.count > 256 ||
                format >= formats::ColourWordFormats().size())
                return std::nullopt;
            source.format = static_cast<formats::ColourWordFormat>(format);
            if (!old && !GetHeld(in, source.held, source.seen, RangeBytes(source))) return std::nullopt;
            // Where records overlap, the later one wins its entries and the earlier one is cut
            // down.
            TakePaletteRange(sources, source);
        } else {
            return std::nullopt;
        }
    }
    // Catches reads that ran out without being noticed above, and bytes left over after the last
    // record. Empty input ends here too: its count reads as 0, but ok() is false.
    if (!in.ok() || !in.done()) return std::nullopt;
    return sources;
}
