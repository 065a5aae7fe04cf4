// The colour words' table: each format's bits, widened and narrowed alike,
// and the NES's master palette.

#include "formats/ColourWords.h"

#include "formats/GcbFormat.h"
#include "formats/PaletteFormats.h"
#include "formats/TypedValues.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace formats {

namespace {

// A channel of `bits` bits to eight, its bits repeated below themselves:
// 3 bits v give v<<5 | v<<2 | v>>1, so the top value is 255.
constexpr std::uint32_t Widen(std::uint32_t value, int bits)
{
    // The shifts run from 8 - bits down in steps of `bits`, and a negative one keeps just the top
    // bits of the last copy. Two bits take shifts 6, 4, 2 and 0, so 2 gives 128 + 32 + 8 + 2 =
    // 170. The value must fit in `bits` bits, or its copies overlap.
    std::uint32_t wide = 0;
    for (int shift = 8 - bits; shift > -bits; shift -= bits) wide |= shift >= 0 ? value << shift : value >> -shift;
    return wide;
}

// Compares before subtracting, as an unsigned difference below zero would wrap to a huge distance.
constexpr std::uint32_t Apart(std::uint32_t a, std::uint32_t b)
{
    return a > b ? a - b : b - a;
}

// The `bits`-bit value whose widened form is nearest to the eight-bit
// `value`, the lower one on a tie.
constexpr std::uint32_t Nearest(std::uint32_t value, int bits)
{
    std::uint32_t nearest = 0;
    // The strict comparison is what keeps the lower value: with 3 bits, 18 lies 18 from both level
    // 0 and level 36, and 0 stays.
    for (std::uint32_t v = 1; v < (1u << bits); ++v)
        if (Apart(Widen(v, bits), value) < Apart(Widen(nearest, bits), value)) nearest = v;
    return nearest;
}

// A word of three channels of `Bits` bits each, red, green and blue from
// the bits their places say.
template <int Bits, int RedAt, int GreenAt, int BlueAt>
struct Channels {
    static constexpr std::uint32_t kMask = (1u << Bits) - 1;

    // Bits outside the three fields are masked off, and red lands in the low byte. The Genesis
    // word 0x0E00 has blue 7 alone and gives 0xFF0000.
    static std::uint32_t Decode(std::uint16_t word)
    {
        return Widen((word >> RedAt) & kMask, Bits) | Widen((word >> GreenAt) & kMask, Bits) << 8 |
               Widen((word >> BlueAt) & kMask, Bits) << 16;
    }
    // Each channel is searched on its own. The colour's top byte is ignored, and the bits between
    // the fields come out 0, which PutColourWord relies on when it merges the file's bits.
    static std::uint16_t Encode(std::uint32_t colour)
    {
        return static_cast<std::uint16_t>(Nearest(colour & 0xFFu, Bits) << RedAt |
                                          Nearest((colour >> 8) & 0xFFu, Bits) << GreenAt |
                                          Nearest((colour >> 16) & 0xFFu, Bits) << BlueAt);
    }
    static std::uint16_t EncodeTopBits(std::uint32_t colour)
    {
        // Dropping the low bits can differ from the nearest level: for 3 bits, 31 >> 5 is 0, while
        // Nearest picks 1, whose level 36 is only 5 away. An exact level gives its own value back
        // either way, since its top bits are that value.
        constexpr int kDrop = 8 - Bits;
        return static_cast<std::uint16_t>(((colour & 0xFFu) >> kDrop) << RedAt |
                                          (((colour >> 8) & 0xFFu) >> kDrop) << GreenAt |
                                          (((colour >> 16) & 0xFFu) >> kDrop) << BlueAt);
    }
};

using Genesis = Channels<3, 1, 5, 9>;   // 0000 BBB0 GGG0 RRR0
using Sms = Channels<2, 0, 2, 4>;       // --BBGGRR
using GameGear = Channels<4, 0, 4, 8>;  // ----BBBB GGGGRRRR
using Pce = Channels<3, 3, 6, 0>;       // 0000000G GGRRRBBB

// The NES's 64 colours as 0xRRGGBB, the master palette most tools and
// emulators show (0x0D-0x0F and the like are black).
constexpr std::uint32_t kNesRrggbb[64] = {
    0x7C7C7C, 0x0000FC, 0x0000BC, 0x4428BC, 0x940084, 0xA80020, 0xA81000, 0x881400,
    0x503000, 0x007800, 0x006800, 0x005800, 0x004058, 0x000000, 0x000000, 0x000000,
    0xBCBCBC, 0x0078F8, 0x0058F8, 0x6844FC, 0xD800CC, 0xE40058, 0xF83800, 0xE45C10,
    0xAC7C00, 0x00B800, 0x00A800, 0x00A844, 0x008888, 0x000000, 0x000000, 0x000000,
    0xF8F8F8, 0x3CBCFC, 0x6888FC, 0x9878F8, 0xF878F8, 0xF85898, 0xF87858, 0xFCA044,
    0xF8B800, 0xB8F818, 0x58D854, 0x58F898, 0x00E8D8, 0x787878, 0x000000, 0x000000,
    0xFCFCFC, 0xA4E4FC, 0xB8B8F8, 0xD8B8F8, 0xF8B8F8, 0xF8A4C0, 0xF0D0B0, 0xFCE0A8,
    0xF8D878, 0xD8F878, 0xB8F8B8, 0xB8F8D8, 0x00FCFC, 0xF8D8F8, 0x000000, 0x000000,
};

std::uint32_t DecodeNes(std::uint16_t word)
{
    // The mask keeps the index inside the 64 entries whatever the word holds. The table is
    // red-first, so the outer bytes swap: entry 1, 0x0000FC, becomes 0xFC0000.
    const std::uint32_t rgb = kNesRrggbb[word & 0x3Fu];
    return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | (rgb & 0xFFu) << 16;
}

std::uint16_t EncodeNes(std::uint32_t colour)
{
    // The loop stops before the top byte, so only the three channels count. The sum is at most 3 *
    // 255 * 255 = 195075.
    const auto squared = [](std::uint32_t a, std::uint32_t b) {
        std::uint32_t sum = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const std::uint32_t apart = Apart((a >> shift) & 0xFFu, (b >> shift) & 0xFFu);
            sum += apart * apart;
        }
        return sum;
    };
    std::uint16_t nearest = 0;
    // A full search in which only a strictly nearer entry replaces the one held, so equal colours
    // go to the lowest index: black gives 0x0D, the first of the blacks.
    for (std::uint16_t index = 1; index < 64; ++index)
        if (squared(DecodeNes(index), colour) < squared(DecodeNes(nearest), colour)) nearest = index;
    return nearest;
}

// bgr15 words are the GCB's own colour form: one codec for both.
constexpr ColourWordFormatInfo kFormats[] = {
    {ColourWordFormat::Bgr15, "bgr15", "SNES, GBA: 15-bit xBBBBBGGGGGRRRRR", 2, WordOrder::Little, 0x8000,
     "15-bit form (each channel must be c * 33 / 4 for c in 0..31)", GcbWordToColour, RoundToGcbWord, ColourToGcbWord},
    {ColourWordFormat::Genesis, "genesis", "Genesis, Mega Drive: 9-bit 0000BBB0GGG0RRR0", 2, WordOrder::Big, 0xF111,
     "Genesis form (each channel must be one of 0, 36, 73, 109, 146, 182, 219, 255)", Genesis::Decode,
     Genesis::Encode, Genesis::EncodeTopBits},
    {ColourWordFormat::Sms, "sms", "Master System: 6-bit --BBGGRR", 1, WordOrder::Little, 0xC0,
     "Master System form (each channel must be 0, 85, 170 or 255)", Sms::Decode, Sms::Encode, Sms::EncodeTopBits},
    {ColourWordFormat::GameGear, "gamegear", "Game Gear: 12-bit ----BBBBGGGGRRRR", 2, WordOrder::Little, 0xF000,
     "Game Gear form (each channel must be c * 17 for c in 0..15)", GameGear::Decode, GameGear::Encode,
     GameGear::EncodeTopBits},
    {ColourWordFormat::Pce, "pce", "PC Engine: 9-bit 0000000GGGRRRBBB", 2, WordOrder::Little, 0xFE00,
     "PC Engine form (each channel must be one of 0, 36, 73, 109, 146, 182, 219, 255)", Pce::Decode, Pce::Encode,
     Pce::EncodeTopBits},
    // A colour has no top bits in the master palette: the nearest either way.
    {ColourWordFormat::Nes, "nes", "NES: --IIIIII, entry I of the master palette", 1, WordOrder::Little, 0xC0,
     "NES form (it must be one of the master palette's 64 colours)", DecodeNes, EncodeNes, EncodeNes},
};

// The rows stand in the order of the enumeration.
constexpr bool InOrder()
{
    for (std::size_t i = 0; i < std::size(kFormats); ++i)
        if (static_cast<std::size_t>(kFormats[i].format) != i) return false;
    return true;
}
// ColourWordInfo uses the enumerator as an index into the table, so a row out of place would pair
// a format with another's codec. This stops the build instead.
static_assert(InOrder());

std::uint16_t GetWord(const ColourWordFormatInfo& info, std::span<const std::uint8_t> at)
{
    // Checked before any byte is touched; the read and write functions below both get their bounds
    // check from here.
    if (at.size() < info.bytes) throw std::invalid_argument("a colour word needs its bytes");
    if (info.bytes == 1) return at[0];
    return static_cast<std::uint16_t>(info.order == WordOrder::Little ? at[0] | at[1] << 8 : at[0] << 8 | at[1]);
}

}  // namespace

std::span<const ColourWordFormatInfo> ColourWordFormats()
{
    // The table is static, so the span and the references to its rows stay valid for the whole
    // run.
    return kFormats;
}

const ColourWordFormatInfo& ColourWordInfo(ColourWordFormat format)
{
    // There is no range check: the format must be one of the enumerators.
    return kFormats[static_cast<std::size_t>(format)];
}

std::optional<ColourWordFormat> ColourWordFormatNamed(std::string_view name)
{
    for (const ColourWordFormatInfo& info : kFormats)
        if (SameName(name, info.name)) return info.format;
    return std::nullopt;
}

std::string ColourWordFormatNames()
{
    std::string names;
    for (const ColourWordFormatInfo& info : kFormats) names += std::string(names.empty() ? "" : ", ") + info.name;
    return names;
}

std::uint32_t ReadColourWord(ColourWordFormat format, std::span<const std::uint8_t> at)
{
    const ColourWordFormatInfo& info = ColourWordInfo(format);
    // The file's bits are cleared before decoding, so they cannot change the colour: the NES byte
    // 0xC1 reads as entry 1.
    return info.decode(static_cast<std::uint16_t>(GetWord(info, at) & ~info.fileBits));
}

bool ColourWordHolds(ColourWordFormat format, std::uint32_t colour)
{
    const ColourWordFormatInfo& info = ColourWordInfo(format);
    // If some word shows the colour, that word is at distance 0 and the nearest search finds it or
    // its equal, so one round trip settles the question. For sms a channel of 85 comes back as 85
    // and holds; 86 also comes back as 85 and does not.
    return info.decode(info.encode(colour)) == (colour & 0xFFFFFFu);
}

void PutColourWord(ColourWordFormat format, std::uint32_t colour, std::span<std::uint8_t> at, Narrowing narrowing)
{
    const ColourWordFormatInfo& info = ColourWordInfo(format);
    // The old word is needed for its file bits, and reading it first makes a span that is too
    // short throw before anything is written.
    const std::uint16_t old = GetWord(info, at);
    // Without this return a NES 0x1D, one of several blacks, would be rewritten as 0x0D when black
    // is put there again.
    if (info.decode(static_cast<std::uint16_t>(old & ~info.fileBits)) == (colour & 0xFFFFFFu)) return;
    const std::uint16_t narrowed = narrowing == Narrowing::TopBits ? info.encodeTopBits(colour) : info.encode(colour);
    // The colour's bits come from the new word and the rest from the old. Putting 0xFCFCFC over
    // the NES byte 0xC1 finds entry 0x30 and writes 0xF0, the two top bits kept.
    const auto word = static_cast<std::uint16_t>((narrowed & ~info.fileBits) | (old & info.fileBits));
    if (info.bytes == 1) {
        at[0] = static_cast<std::uint8_t>(word);
    } else if (info.order == WordOrder::Little) {
        // The byte orders here must mirror GetWord, or a word written would not read back as the
        // same colour.
        at[0] = static_cast<std::uint8_t>(word);
        at[1] = static_cast<std::uint8_t>(word >> 8);
    } else {
        at[0] = static_cast<std::uint8_t>(word >> 8);
        at[1] = static_cast<std::uint8_t>(word);
    }
}

}  // namespace formats
