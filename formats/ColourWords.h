#pragma once
// Colour words as consoles keep them in their files, one row of a table a
// format: bgr15 (SNES, GBA), genesis, sms, gamegear, pce and nes. A word is
// one or two bytes; some of its bits are the colour and the others are the
// file's, read as nothing and kept on writing. Colours are the editor's
// 0x00BBGGRR with eight bits a channel: a channel of n bits widens by
// repeating its bits below themselves (3 bits v: v<<5 | v<<2 | v>>1), and
// a colour goes back as the nearest word (each channel the nearest level,
// the lower on a tie; for nes the nearest of the master palette's 64
// colours by squared RGB distance, the lower index on a tie), or as the
// editor's SAVE narrows its colours, each channel's top bits. No Qt.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace formats {

enum class ColourWordFormat { Bgr15, Genesis, Sms, GameGear, Pce, Nes };

enum class WordOrder { Little, Big };

// How a colour between a format's levels becomes a word.
enum class Narrowing {
    Nearest,  // each channel the nearest level (the converter's --round)
    TopBits,  // each channel's top bits, as the editor's SAVE keeps 5 of 8; for nes the nearest
};

struct ColourWordFormatInfo {
    ColourWordFormat format;
    const char* name;        // as the command line names it: "genesis"
    const char* summary;     // one line for the help: the consoles and the bits
    std::size_t bytes;       // bytes a word: 1 or 2
    WordOrder order;         // of a two-byte word
    std::uint16_t fileBits;  // the bits of a word that are the file's
    const char* exactForm;   // what a colour that has an exact word is, for messages
    // The colour of a word (its file's bits play no part).
    std::uint32_t (*decode)(std::uint16_t word);
    // The nearest word to a colour; the file's bits 0.
    std::uint16_t (*encode)(std::uint32_t colour);
    // The word of the colour's top bits; the file's bits 0.
    std::uint16_t (*encodeTopBits)(std::uint32_t colour);
};

// Every format, bgr15 first.
std::span<const ColourWordFormatInfo> ColourWordFormats();
const ColourWordFormatInfo& ColourWordInfo(ColourWordFormat format);
// A format by its name, in any case.
std::optional<ColourWordFormat> ColourWordFormatNamed(std::string_view name);
// The formats' names, separated by ", ", for messages.
std::string ColourWordFormatNames();

// The colour of the word at `at`.
std::uint32_t ReadColourWord(ColourWordFormat format, std::span<const std::uint8_t> at);
// Whether some word shows `colour` exactly.
bool ColourWordHolds(ColourWordFormat format, std::uint32_t colour);
// Puts the word of `colour` at `at`, narrowed as `narrowing` says, the
// file's bits kept as they were. A word that already shows the colour stays
// as it is, so that of two words of one colour (the NES's blacks) neither
// becomes the other.
void PutColourWord(ColourWordFormat format, std::uint32_t colour, std::span<std::uint8_t> at,
                   Narrowing narrowing = Narrowing::Nearest);

}  // namespace formats
