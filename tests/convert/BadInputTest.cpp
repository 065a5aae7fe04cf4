// Inputs the converter must refuse: its status, its one-line message, and no
// output file (an existing one unchanged, no temporary left behind).

#include "ConvertFixture.h"

#include <QDir>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <functional>

namespace {

// One refused command line and what the converter must answer to it. `make` fills the test's
// folder, `args` goes to convert::RunConverter, and `status` and `message` are compared with what
// comes back. Each row of kCases becomes one run of BadInput, which also checks that the folder is
// left as `make` left it; the two tests further down build their own small tables because they
// need real file descriptors.
struct BadCase {
    // Doubles as the test's name once the characters that are not letters or digits become '_', so
    // two rows must still differ after that.
    const char* what;
    // Runs after the kept files are written, so it may link to them, and before the folder is
    // listed, so what it creates does not count as output.
    std::function<void(const ConverterFolder&)> make;  // the input files
    // Starts with the command. A plain name with a dot is put into the folder by the test; "DIR/"
    // is for paths whose exact form matters, such as DIR/./kept.cbb.
    std::vector<std::string> args;
    // In this table 2 goes with a command line refused as such, 1 with a file that cannot be read,
    // understood or created.
    int status;
    std::string message;  // the line after "pixoria-convert: "; DIR/ is the folder, <N> any number
};

// googletest finds this through the argument's namespace, so it has to stay beside BadCase; a
// failing case is then printed by its description and not as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.what;
}

// Whether `line` is `pattern` with each "<N>" standing for a decimal number.
bool Matches(std::string_view line, std::string_view pattern)
{
    // A pattern without a hole needs an exact match; this also ends the recursion below.
    const std::size_t hole = pattern.find("<N>");
    if (hole == std::string_view::npos) return line == pattern;
    // substr cuts a short line without throwing, so a line that ends before the hole fails here
    // and `hole` is a valid position in `line` from here on.
    if (line.substr(0, hole) != pattern.substr(0, hole)) return false;
    // Takes the whole run of digits: a pattern with a digit right after "<N>" could not match.
    std::size_t digits = hole;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    // At least one digit is required, and 3 is the length of "<N>". For "byte 812: x" against
    // "byte <N>: x" the hole is at 5, `digits` stops at 8, and ": x" is compared with ": x".
    return digits > hole && Matches(line.substr(digits), pattern.substr(hole + 3));
}

// Puts the real folder in place of each "DIR/". `folder` must end in a slash, as the slash is
// replaced too, and must not contain "DIR/" itself, because each search starts again from the
// front.
std::string InFolder(std::string text, const std::string& folder)
{
    for (std::size_t at; (at = text.find("DIR/")) != std::string::npos;) text.replace(at, 4, folder);
    return text;
}

// A bank image with nothing to refuse; the cases spoil one thing in it, so that the message can
// have only that cause.
PngSpec IndexedBank()
{
    PngSpec spec;
    // Two entries make 1 the highest index a pixel may have; the samples below all use it.
    spec.palette = {0x000000, 0xFFFFFF};
    spec.samples.assign(128 * 128, 1);
    return spec;
}

const std::string kOld = "old content";
// One existing file for each kind of output. A row that names one of these as its output checks
// that a refusal leaves old content alone; a row with an out.* name checks that nothing is
// created.
const char* const kKept[] = {"kept.cbb", "kept.gcb", "kept.png"};

class BadInput : public ConvertFixture, public ::testing::WithParamInterface<BadCase> {};

// The order matters: kept files, then the row's own files, then the listing, then the run. The
// listing and the kept files are compared again after the run.
TEST_P(BadInput, IsRefusedWithStatusAndOneLineAndNoOutput)
{
    const BadCase& c = GetParam();
    // These come before `make` because the hard link case needs kept.cbb to exist when it links to
    // it.
    for (const char* kept : kKept) Write(kept, kOld);  // an existing output must stay as it was
    c.make(*this);
    // Listed after `make`, so that inputs, links and folders made by the row are part of the
    // expected state.
    const QStringList before = Entries();

    // The slash at the end stands for the one in "DIR/", which InFolder replaces as well.
    const std::string folder = dir.path().toStdString() + "/";
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        const std::string arg = InFolder(a, folder);
        // Without a dot it is a command, a value such as "256", an empty name or "-", and stays as
        // it is; so do options and absolute paths. "in.png" gets the folder in front.
        // "DIR/./kept.cbb" is already absolute after InFolder, so its "./" survives.
        args.push_back(arg.find('.') == std::string::npos || arg[0] == '-' || arg[0] == '/' ? arg : Path(arg));
    }
    std::ostringstream out, err;
    const int status = convert::RunConverter(args, out, err);

    EXPECT_EQ(status, c.status);
    // Compared with all of the error stream, newline included, so a second line of output would
    // fail the case.
    const std::string expected = "pixoria-convert: " + InFolder(c.message, folder) + "\n";
    EXPECT_PRED2(Matches, err.str(), expected);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(Entries(), before);  // nothing new: no output, no temporary
    for (const char* kept : kKept) EXPECT_EQ(Read(kept), Bytes(kOld.begin(), kOld.end())) << kept;
}

// For rows that are refused on their arguments alone. The inputs they name do not exist, so the
// expected message also shows that the arguments are checked before a file is opened: "a bank into
// .txt" must complain of the name, not of a missing in.png.
void Nothing(const ConverterFolder&) {}

// A bank and a palette of exactly the sizes that the messages in kCases ask for, 16384 and 512
// bytes, so that a refusal comes from something else in the row.
void GoodBankAndPalette(const ConverterFolder& f)
{
    f.Write("in.cbb", Bytes(16384, 0x5A));
    f.Write("in.gcb", Bytes(512, 0x11));
}

// A new row needs a description of its own and the full message; "<N>" is for numbers that may
// change, such as an offset in compressed data.
const BadCase kCases[] = {
    {"truecolour PNG",
     [](const ConverterFolder& f) {
         PngSpec spec;
         spec.colourType = PNG_COLOR_TYPE_RGB;
         // Three samples to a pixel here, against one in the indexed and greyscale images.
         spec.samples.assign(128 * 128 * 3, 0);
         f.Write("in.png", MakePng(spec));
     },
     {"from-png", "in.png", "kept.cbb", "out.gcb"}, 1,
     "DIR/in.png: IHDR: truecolour PNG; an indexed (palette) PNG is needed"},
    {"greyscale PNG",
     [](const ConverterFolder& f) {
         PngSpec spec;
         spec.colourType = PNG_COLOR_TYPE_GRAY;
         spec.samples.assign(128 * 128, 0);
         f.Write("in.png", MakePng(spec));
     },
     {"from-png", "in.png", "kept.cbb"}, 1, "DIR/in.png: IHDR: greyscale PNG; an indexed (palette) PNG is needed"},
    {"indexed PNG of the wrong size",
     [](const ConverterFolder& f) {
         PngSpec spec = IndexedBank();
         spec.width = 64;
         // The samples shrink with the width, 64 * 128 = 8192, so the PNG is sound in itself and
         // only its size is refused.
         spec.samples.resize(64 * 128);
         f.Write("in.png", MakePng(spec));
     },
     {"from-png", "in.png", "kept.cbb"}, 1, "DIR/in.png: IHDR: 64x128 pixels; 128x128 are needed"},
    {"colour that 15 bits cannot hold",
     [](const ConverterFolder& f) {
         PngSpec spec = IndexedBank();
         // The lowest byte is red: 0x030201 is reported as #010203. The channel values that 15
         // bits can hold begin 0, 8, 16 (1 * 33 / 4 is 8), so 1, 2 and 3 have no exact form, while
         // black and white do: 31 * 33 / 4 is 255.
         spec.palette = {0x000000, 0xFFFFFF, 0x030201};
         f.Write("in.png", MakePng(spec));
     },
     {"from-png", "in.png", "kept.cbb", "out.gcb"}, 1,
     "DIR/in.png: PLTE entry 2: colour #010203 has no exact 15-bit form (each channel must be c * 33 / 4 for c in "
     "0..31); --round takes the nearest"},
    {"pixel index beyond the palette",
     [](const ConverterFolder& f) {
         PngSpec spec = IndexedBank();
         // Samples run row by row, so 5 * 128 + 7 is column 7 of row 5, reported as (7, 5). Index
         // 2 is the first one past a palette of two.
         spec.samples[5 * 128 + 7] = 2;
         f.Write("in.png", MakePng(spec));
     },
     {"from-png", "in.png", "kept.cbb"}, 1, "DIR/in.png: pixel (7, 5): index 2, but the palette has only 2 colours"},
    {"truncated PNG",
     [](const ConverterFolder& f) {
         PngSpec spec = IndexedBank();
         // Noise hardly compresses, so half of the file still ends within the image data; a single
         // colour would shrink to a few bytes. The fixed seed gives the same image in each run.
         std::mt19937 random(1);
         for (auto& s : spec.samples) s = static_cast<std::uint8_t>(random() % 2);
         Bytes png = MakePng(spec);
         // Where the cut falls depends on the compressed size, hence the "<N>" in the message.
         png.resize(png.size() / 2);
         f.Write("in.png", png);
     },
     {"from-png", "in.png", "kept.cbb"}, 1, "DIR/in.png: byte <N>: the file ends early (truncated)"},
    {"not a PNG", [](const ConverterFolder& f) { f.Write("in.png", "GIF89a"); }, {"from-png", "in.png", "kept.cbb"}, 1,
     "DIR/in.png: byte 0: not a PNG file"},
    {"palette file with 300 entries",
     [](const ConverterFolder& f) {
         std::string text = "JASC-PAL\r\n0100\r\n300\r\n";
         for (int i = 0; i < 300; ++i) text += "0 0 0\r\n";
         f.Write("in.pal", text);
     },
     {"palette", "in.pal", "kept.gcb", "--format", "gcb"}, 1,
     "DIR/in.pal: line 260 (colour 256): 300 colours; a GCB palette holds at most 256"},
    {"palette file with 300 entries as ACT",
     [](const ConverterFolder& f) {
         std::string text = "GIMP Palette\n";
         for (int i = 0; i < 300; ++i) text += "0 0 0\n";
         f.Write("in.gpl", text);
     },
     {"palette", "in.gpl", "out.act"}, 1, "DIR/in.gpl: line 258 (colour 256): 300 colours; an ACT palette holds at most 256"},
    {"text of an even size below 512 bytes",
     [](const ConverterFolder& f) { f.Write("in.dat", "# no palette at all\n"); },
     {"palette", "in.dat", "out.gpl"}, 1,
     "DIR/in.dat: line 1: a text file of no palette format; read are GCB (512 bytes), ACT (768 or 772 bytes), RIFF, "
     "JASC-PAL, GIMP, Paint.NET and hex palettes, and raw 15-bit words named .raw; --from names the format"},
    {"a cut GCB", [](const ConverterFolder& f) { f.Write("cut.gcb", Bytes(300, 0x01)); }, {"palette", "cut.gcb", "out.gpl"},
     1, "DIR/cut.gcb: size: 300 bytes; a GCB file holds exactly 512 bytes"},
    {"a hex palette with a short line",
     [](const ConverterFolder& f) { f.Write("in.hex", "1a1c2c\r5d275d\rb13e5\r"); },
     {"palette", "in.hex", "out.gpl"}, 1, "DIR/in.hex: line 3: expected a colour as six hex digits RRGGBB, found \"b13e5\""},
    {"missing file", GoodBankAndPalette, {"to-png", "missing.cbb", "in.gcb", "kept.png"}, 1,
     "DIR/missing.cbb: open: No such file or directory"},
    {"a folder", [](const ConverterFolder& f) { QDir(f.dir.path()).mkdir("folder.cbb"); },
     {"to-png", "folder.cbb", "in.gcb", "kept.png"}, 1, "DIR/folder.cbb: open: is a folder"},
    {"1 GiB sparse file as a bank",
     [](const ConverterFolder& f) {
         f.Write("in.gcb", Bytes(512, 0));
         QFile file(QString::fromStdString(f.Path("huge.cbb")));
         // An ASSERT in a lambda leaves only the lambda: the failure is recorded, but the test
         // body goes on to run the converter.
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // Growing the file by resize writes no data, so it need not take up a gigabyte of disk. 1
         // << 30 is the 1073741824 in the message.
         ASSERT_TRUE(file.resize(qint64{1} << 30));
     },
     {"to-png", "huge.cbb", "in.gcb", "kept.png"}, 1,
     "DIR/huge.cbb: size: 1073741824 bytes; a CBB file holds exactly 16384 bytes"},
    {"1 GiB sparse file as a PNG",
     [](const ConverterFolder& f) {
         QFile file(QString::fromStdString(f.Path("huge.png")));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         // The file holds only zeros, yet the message is about its size and not "not a PNG file":
         // the limit of 16 MiB is applied before the content is judged.
         ASSERT_TRUE(file.resize(qint64{1} << 30));
     },
     {"from-png", "huge.png", "kept.cbb"}, 1,
     "DIR/huge.png: size: 1073741824 bytes; more than an indexed PNG needs; the limit is 16 MiB"},
    {"bank of the wrong size",
     [](const ConverterFolder& f) {
         f.Write("short.cbb", Bytes(16000, 0));
         f.Write("in.gcb", Bytes(512, 0));
     },
     {"to-png", "short.cbb", "in.gcb", "kept.png"}, 1, "DIR/short.cbb: size: 16000 bytes; a CBB file holds exactly 16384 bytes"},
    {"palette of the wrong size",
     [](const ConverterFolder& f) {
         f.Write("in.cbb", Bytes(16384, 0));
         // One byte over, since the size must match exactly; the bank beside it is of the right
         // size.
         f.Write("long.gcb", Bytes(513, 0));
     },
     {"to-png", "in.cbb", "long.gcb", "kept.png"}, 1, "DIR/long.gcb: size: 513 bytes; a GCB file holds exactly 512 bytes"},
    {"output in a folder that does not exist", GoodBankAndPalette, {"to-png", "in.cbb", "in.gcb", "DIR/no/such/out.png"}, 1,
     "DIR/no/such/out.png: create: No such file or directory"},
    {"output that is a folder",
     [](const ConverterFolder& f) {
         // With both inputs in order, the folder standing at out.png is the only thing left to
         // refuse.
         GoodBankAndPalette(f);
         QDir(f.dir.path()).mkdir("out.png");
     },
     {"to-png", "in.cbb", "in.gcb", "out.png"}, 1, "DIR/out.png: create: is a folder"},
    {"output that is a socket's name",
     [](const ConverterFolder& f) {
         GoodBankAndPalette(f);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = f.Path("sock.png");
         // sun_path is a short fixed array. Strictly less keeps one byte of the zeroed address as
         // the terminator, and a long temporary folder fails here instead of overrunning the
         // array.
         ASSERT_LT(path.size(), sizeof address.sun_path);
         std::copy(path.begin(), path.end(), address.sun_path);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         // bind creates the name in the folder, and closing the descriptor does not remove it.
         // What is left is a socket that open() cannot open, which gives the system's "No such
         // device or address".
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
     },
     {"to-png", "in.cbb", "in.gcb", "sock.png"}, 1, "DIR/sock.png: create: No such device or address"},
    {"second output fails: the first is not written either",
     [](const ConverterFolder& f) { f.Write("in.png", MakePng(IndexedBank())); },
     {"from-png", "in.png", "kept.cbb", "DIR/no/out.gcb"}, 1, "DIR/no/out.gcb: create: No such file or directory"},
    {"no command", Nothing, {}, 2, "no command given (see pixoria-convert --help)"},
    {"unknown command", Nothing, {"to-bmp", "a.cbb"}, 2, "unknown command to-bmp (see pixoria-convert --help)"},
    {"unknown option", Nothing, {"to-png", "--fast"}, 2, "unknown option --fast (see pixoria-convert --help)"},
    {"too few files", Nothing, {"to-png", "a.cbb", "b.gcb"}, 2,
     "to-png takes BANK.cbb PALETTE.gcb OUT.png (see pixoria-convert --help)"},
    {"nine banks for a sheet", Nothing,
     {"sheet", "p.gcb", "0.cbb", "1.cbb", "2.cbb", "3.cbb", "4.cbb", "5.cbb", "6.cbb", "7.cbb", "8.cbb", "o.png"}, 2,
     "sheet takes PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb] OUT.png (see pixoria-convert --help)"},
    {"no bank to take from a sheet", Nothing, {"unsheet", "s.png", "p.gcb"}, 2,
     "unsheet takes SHEET.png PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb] (see pixoria-convert --help)"},
    {"palette output of no known kind", GoodBankAndPalette, {"palette", "in.gcb", "out.dat"}, 2,
     "cannot tell the output format from the name DIR/out.dat; give --format with one of gcb, jasc, riff, gpl, act, "
     "raw, hex, hex-rgba, paintnet (see pixoria-convert --help)"},
    {"unknown palette format", GoodBankAndPalette, {"palette", "--format", "bmp", "in.gcb", "out.dat"}, 2,
     "unknown format bmp (gcb, jasc, riff, gpl, act, raw, hex, hex-rgba, paintnet) (see pixoria-convert --help)"},
    {"unknown input format", GoodBankAndPalette, {"palette", "--from", "png", "in.gcb", "out.gpl"}, 2,
     "unknown format png (gcb, jasc, riff, gpl, act, raw, hex, hex-rgba, paintnet) (see pixoria-convert --help)"},
    {"an empty input name", GoodBankAndPalette, {"to-png", "", "in.gcb", "o.png"}, 2,
     "an empty file name; name a file, or - for standard input or output (see pixoria-convert --help)"},
    {"an empty output name", GoodBankAndPalette, {"palette", "in.gcb", ""}, 2,
     "an empty file name; name a file, or - for standard input or output (see pixoria-convert --help)"},
    {"a palette into a file named as hex", GoodBankAndPalette, {"palette", "--format", "gpl", "in.gcb", "out.hex"}, 2,
     "DIR/out.hex: a GIMP palette would go into a file named as a hex palette (.hex); give it the extension .gpl or a "
     "name without a known one (see pixoria-convert --help)"},
    {"a bank into .txt", Nothing, {"from-png", "in.png", "out.txt"}, 2,
     "DIR/out.txt: a tile bank would go into a file named as a Paint.NET palette (.txt); give it the extension .cbb or a "
     "name without a known one (see pixoria-convert --help)"},
    {"palette of no known format",
     [](const ConverterFolder& f) {
         Bytes bytes;
         // 20 pairs make 40 bytes, which is the size of no known palette, and the zero bytes keep
         // it from passing as text.
         for (int i = 0; i < 20; ++i) bytes.insert(bytes.end(), {0x00, 0xFF});
         f.Write("in.bin", bytes);
     },
     {"palette", "in.bin", "out.gpl"}, 1,
     "DIR/in.bin: size: 40 bytes of no palette format; read are GCB (512 bytes), ACT (768 or 772 bytes), RIFF, "
     "JASC-PAL, GIMP, Paint.NET and hex palettes, and raw 15-bit words named .raw; --from names the format"},
    {"RIFF palette without its data chunk",
     [](const ConverterFolder& f) { f.Write("in.pal", std::string("RIFF\x04\0\0\0PAL ", 12)); },
     {"palette", "in.pal", "out.gpl"}, 1, "DIR/in.pal: RIFF form: no \"data\" chunk"},
    {"transparent index beyond the palette", GoodBankAndPalette, {"to-png", "--transparent", "256", "in.cbb", "in.gcb", "o.png"}, 2,
     "--transparent takes a palette index 0..255, not 256 (see pixoria-convert --help)"},
    {"standard input for two inputs", Nothing, {"sheet", "-", "-", "o.png"}, 2,
     "standard input (-) can stand for one input only (see pixoria-convert --help)"},
    {"standard output for two outputs", Nothing, {"from-png", "in.png", "-", "-"}, 2,
     "standard output (-) can stand for one output only (see pixoria-convert --help)"},

    // Two names for one file, in every form; the files stay as they were.
    {"one name twice", Nothing, {"from-png", "in.png", "out.cbb", "out.cbb"}, 2,
     "DIR/out.cbb and DIR/out.cbb are one file; each output needs a file of its own (see pixoria-convert --help)"},
    {"a name and the same name through ./", Nothing, {"from-png", "in.png", "kept.cbb", "DIR/./kept.cbb"}, 2,
     "DIR/kept.cbb and DIR/./kept.cbb are one file; each output needs a file of its own (see pixoria-convert --help)"},
    {"a hard link",
     [](const ConverterFolder& f) { ASSERT_EQ(::link(f.Path("kept.cbb").c_str(), f.Path("twin.gcb").c_str()), 0); },
     {"from-png", "in.png", "kept.cbb", "twin.gcb"}, 2,
     "DIR/kept.cbb and DIR/twin.gcb are one file; each output needs a file of its own (see pixoria-convert --help)"},
    {"a symbolic link",
     [](const ConverterFolder& f) { ASSERT_EQ(::symlink("kept.cbb", f.Path("link.gcb").c_str()), 0); },
     {"from-png", "in.png", "kept.cbb", "link.gcb"}, 2,
     "DIR/kept.cbb and DIR/link.gcb are one file; each output needs a file of its own (see pixoria-convert --help)"},
    {"a symbolic link to a file not yet there",
     [](const ConverterFolder& f) { ASSERT_EQ(::symlink("new.cbb", f.Path("link.gcb").c_str()), 0); },
     {"from-png", "in.png", "new.cbb", "link.gcb"}, 2,
     "DIR/new.cbb and DIR/link.gcb are one file; each output needs a file of its own (see pixoria-convert --help)"},
    {"an output that is an input", GoodBankAndPalette, {"to-png", "kept.cbb", "in.gcb", "DIR/./kept.cbb"}, 2,
     "DIR/./kept.cbb is also the input DIR/kept.cbb; write to another file (see pixoria-convert --help)"},
    {"an output linked to an input",
     [](const ConverterFolder& f) {
         f.Write("in.png", MakePng(IndexedBank()));
         // A relative target is resolved from the link's own folder, so "in.png" is the input
         // written above.
         ASSERT_EQ(::symlink("in.png", f.Path("link.cbb").c_str()), 0);
     },
     {"from-png", "in.png", "link.cbb"}, 2, "DIR/link.cbb is also the input DIR/in.png; write to another file (see pixoria-convert --help)"},

    // Names that say another kind than what goes into them.
    {"a PNG into .cbb", GoodBankAndPalette, {"to-png", "in.cbb", "in.gcb", "out.cbb"}, 2,
     "DIR/out.cbb: a PNG image would go into a file named as a tile bank (.cbb); give it the extension .png or a name "
     "without a known one (see pixoria-convert --help)"},
    {"a bank into .gcb", Nothing, {"from-png", "in.png", "out.gcb"}, 2,
     "DIR/out.gcb: a tile bank would go into a file named as a GCB palette (.gcb); give it the extension .cbb or a name "
     "without a known one (see pixoria-convert --help)"},
    {"a bank into .PNG", Nothing, {"from-png", "in.png", "out.PNG", "out.gcb"}, 2,
     "DIR/out.PNG: a tile bank would go into a file named as a PNG image (.png); give it the extension .cbb or a name "
     "without a known one (see pixoria-convert --help)"},
    {"a GCB palette into .pal", Nothing, {"from-png", "in.png", "out.cbb", "out.pal"}, 2,
     "DIR/out.pal: a GCB palette would go into a file named as a JASC-PAL or RIFF palette (.pal); give it the extension "
     ".gcb or a name without a known one (see pixoria-convert --help)"},
    {"a palette of one format named as another", GoodBankAndPalette, {"palette", "--format", "act", "in.gcb", "out.gpl"}, 2,
     "DIR/out.gpl: an ACT palette would go into a file named as a GIMP palette (.gpl); give it the extension .act or a "
     "name without a known one (see pixoria-convert --help)"},
    {"a sheet with its output first, as it once was", GoodBankAndPalette, {"sheet", "out.png", "in.gcb", "in.cbb"}, 2,
     "DIR/in.cbb: a PNG image would go into a file named as a tile bank (.cbb); give it the extension .png or a name "
     "without a known one; sheet takes its output last: sheet PALETTE.gcb BANK0.cbb [...] OUT.png (see pixoria-convert "
     "--help)"},
    {"option of another command", GoodBankAndPalette, {"to-png", "--round", "in.cbb", "in.gcb", "o.png"}, 2,
     "--round does not apply to to-png (see pixoria-convert --help)"},
};

// The last argument makes the test names, which may hold only letters, digits and underscores: "1
// GiB sparse file as a bank" becomes 1_GiB_sparse_file_as_a_bank.
INSTANTIATE_TEST_SUITE_P(Converter, BadInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Binary data never goes to a terminal nor comes from one; a text palette may.
using TerminalOutput = ConvertFixture;

// A pseudo-terminal plays the user's terminal, so the test also works where none is attached. All
// the named inputs are valid, which leaves the terminal as the only reason to refuse.
TEST_F(TerminalOutput, BinaryDataIsNeitherWrittenNorRead)
{
    // O_NOCTTY, here and for the other end, keeps the pseudo-terminal from becoming the
    // controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // grantpt and unlockpt must both come before the other end is opened by its name.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    GoodBankAndPalette(*this);
    Write("in.png", MakePng(IndexedBank()));
    // Nothing reads from the master end, so a longer text could block the converter's write for
    // good.
    Write("small.pal", "JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n");  // little enough for the terminal's buffer
    const struct {
        std::vector<std::string> args;
        std::string refusal;  // empty: written
    } cases[] = {
        {{"to-png", "in.cbb", "in.gcb", "-"}, "not writing a PNG image to a terminal"},
        {{"from-png", "in.png", "-"}, "not writing a tile bank to a terminal"},
        {{"from-png", "in.png", "out.cbb", "-"}, "not writing a GCB palette to a terminal"},
        {{"palette", "--format", "act", "in.gcb", "-"}, "not writing an ACT palette to a terminal"},
        {{"palette", "--format", "gpl", "small.pal", "-"}, ""},
        {{"from-png", "-", "out.cbb"}, "not reading binary data from a terminal"},
        {{"to-png", "in.cbb", "-", "out.png"}, "not reading binary data from a terminal"},
        {{"palette", "--from", "GCB", "-", "out.gpl"}, "not reading binary data from a terminal"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args;
        // The same rule as in BadInput, without the case for absolute paths, which no row here
        // uses.
        for (const std::string& a : c.args) args.push_back(a.find('.') == std::string::npos || a[0] == '-' ? a : Path(a));
        std::ostringstream out, err;
        // The last argument gives the descriptors for standard input and standard output, in that
        // order; one terminal, opened for both directions, serves as both.
        const int status = convert::RunConverter(args, out, err, {terminal, terminal});
        EXPECT_EQ(status, c.refusal.empty() ? 0 : 2) << err.str();
        // A refusal must start right after the 17 characters of "pixoria-convert: ". An empty
        // string is found at 0, which is what the row that gets written expects.
        EXPECT_EQ(err.str().find(c.refusal), c.refusal.empty() ? 0u : std::string("pixoria-convert: ").size()) << err.str();
    }
    // Two rows name out.cbb, one with the terminal as its second output and one with it as its
    // input; in neither may the file appear.
    EXPECT_FALSE(Exists("out.cbb"));
    EXPECT_FALSE(Exists("out.png"));
    ::close(terminal);
    ::close(master);
}

}  // namespace

namespace {

// Standard output that is one of the inputs (as "... - >> in.gcb" makes it) is
// refused before anything is read or written: the input stays as it was.
using StandardOutputOntoAnInput = ConvertFixture;

TEST_F(StandardOutputOntoAnInput, IsRefusedAndTheInputKept)
{
    GoodBankAndPalette(*this);
    // The two to-png rows have the same arguments and differ only in the file behind standard
    // output, so the bank and the palette are each tried.
    const struct {
        std::vector<std::string> args;
        const char* input;  // the file standard output appends to
    } cases[] = {
        {{"palette", "--format", "gpl", "in.gcb", "-"}, "in.gcb"},
        {{"to-png", "in.cbb", "in.gcb", "-"}, "in.cbb"},
        {{"to-png", "in.cbb", "in.gcb", "-"}, "in.gcb"},
    };
    for (const auto& c : cases) {
        // Names the input in a failure, as the arguments alone do not tell the last two rows
        // apart.
        SCOPED_TRACE(c.input);
        const Bytes before = Read(c.input);
        // Opened as a shell's >> does it: without O_TRUNC the opening itself changes nothing, so a
        // difference found at the end comes from the converter.
        const int output = ::open(Path(c.input).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(output, 0);
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(a.find('.') == std::string::npos || a[0] == '-' ? a : Path(a));
        std::ostringstream out, err;
        // No row reads standard input, so -1 stands in its place.
        const int status = convert::RunConverter(args, out, err, {-1, output});
        ::close(output);
        const std::string message = err.str();
        EXPECT_EQ(status, 2);
        EXPECT_NE(message.find("standard output"), std::string::npos) << message;
        // One newline in all: the refusal keeps to a single line here too, though its exact words
        // are not compared.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        // Compares the content, since bytes appended through the descriptor would leave the
        // folder's list of names as it was.
        EXPECT_EQ(Read(c.input), before);
    }
}

}  // namespace
