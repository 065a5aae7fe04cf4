// The history of changes and the unsaved marks, without a window: sequences
// of user actions against a model that keeps every state whole.
#include "editing/CanvasCommit.h"
#include "CanvasFixture.h"
#include "editing/FlipShift.h"
#include "editing/UndoLog.h"
#include "work/History.h"
#include "work/RecoveryFormat.h"
#include "work/WorkMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// The banks and the palette as the user sees them.
struct State {
    std::vector<std::uint8_t> banks;
    std::array<std::uint32_t, 256> palette;
    bool operator==(const State&) const = default;
};

State Current()
{
    const WorkSnapshot work = CaptureWork();
    return {work.banks, work.palette};
}

// How many steps back the history keeps. Written as a number, not taken
// from the program's constant, which is what the tests check.
constexpr std::size_t kStepsKept = 100;

// What the history should do: every state whole, the current one at `at`.
struct Model {
    std::vector<State> states;
    std::size_t at = 0;

    void record()
    {
        State now = Current();
        if (now == states[at]) return;
        states.resize(at + 1);
        states.push_back(std::move(now));
        if (states.size() > kStepsKept + 1) states.erase(states.begin());
        at = states.size() - 1;
    }
    bool back()
    {
        record();
        if (at == 0) return false;
        --at;
        return true;
    }
    bool forward()
    {
        record();
        if (at + 1 >= states.size()) return false;
        ++at;
        return true;
    }
};

class HistoryTest : public CanvasFixture {
public:
    using CanvasFixture::Pixel;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        for (int i = 0; i < 256; ++i) ColorTable[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i * 0x010203);
        ResetHistory();
        model = Model{};
        model.states = {Current()};
    }

    std::uint8_t& BankPixel(int bank, int x, int y)
    {
        const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
        return Pixel(r.left + x, r.top + y);
    }

    // One user action by its letter; each ends as the program's handlers end
    // theirs, with RecordHistoryStep.
    void Act(char action)
    {
        const int bank = static_cast<int>(rng() % 8);
        editor.bank = bank;
        switch (action) {
        case 'd': {  // a DOT stroke of a few pixels, logged for the UNDO label
            editor.undoCount = 0;
            for (int i = 0; i < 5; ++i) {
                const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
                CommitPixel(editor.canvas, r.left + static_cast<int>(rng() % 128),
                            r.top + static_cast<int>(rng() % 128), static_cast<std::uint8_t>(rng()));
            }
            break;
        }
        case 'f':  // FLIP of a random region
        case 's': {  // SHIFT
            const int left = static_cast<int>(rng() % 120);
            const int top = static_cast<int>(rng() % 120);
            editor.region = {left, top, left + 2 + static_cast<int>(rng() % 6), top + 2 + static_cast<int>(rng() % 6)};
            BankPixel(bank, left, top) ^= 0x5A;  // so that the region is never uniform
            RecordHistoryStep();
            model.record();
            if (action == 'f') FlipRegionPixelsLeftRight();
            else ShiftRegionPixels(ShiftDirection::Down);
            break;
        }
        case 'p':  // a bank copy paste: a block of tiles from one bank to another
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 16; ++x) BankPixel((bank + 1) % 8, 40 + x, 8 + y) = BankPixel(bank, x, y) ^ 1;
            break;
        case 'c':  // a slider edit settled
            ColorTable[rng() % 256] ^= static_cast<std::uint32_t>(1 + rng() % 0xFFFFFF);
            break;
        case 'l':  // a load: a whole bank and the palette
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) BankPixel(bank, x, y) = static_cast<std::uint8_t>(rng());
            ColorTable[7] = static_cast<std::uint32_t>(rng() & 0xFFFFFF);
            break;
        case 'u':  // the UNDO label
            RestoreLoggedPixels();
            break;
        case 'n':  // an action that changes nothing: no step
            break;
        case '<':
            EXPECT_EQ(StepBackInHistory(), model.back());
            return;
        case '>':
            EXPECT_EQ(StepForwardInHistory(), model.forward());
            return;
        default: FAIL() << "unknown action " << action;
        }
        RecordHistoryStep();
        model.record();
    }

    void Run(const std::string& actions)
    {
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i] == ' ') continue;
            Act(actions[i]);
            ASSERT_TRUE(Current() == model.states[model.at]) << "after action " << i << " of \"" << actions << '"';
            ASSERT_EQ(HistoryStepsBack(), static_cast<int>(model.at)) << "after action " << i;
            ASSERT_EQ(HistoryStepsForward(), static_cast<int>(model.states.size() - 1 - model.at));
        }
    }

    Model model;
    std::minstd_rand rng{12345};
};

TEST_F(HistoryTest, SequencesOfActionsStepBackAndForwardAsTheModel)
{
    const char* const sequences[] = {
        "d < > < <",               // drawing, back past the start
        "f s < < > > >",           // FLIP and SHIFT, forward past the end
        "p c l < < < > > >",       // paste, slider, load
        "d d d < < d > >",         // a new change after stepping back drops the steps ahead
        "d u < > u <",             // the UNDO label is a step of its own
        "d < u > > <",             // UNDO after stepping back changes nothing
        "n n d n < n >",           // actions that change nothing make no step
        "l c < c > <",             // a slider edit after stepping back
    };
    for (const char* sequence : sequences) {
        SCOPED_TRACE(sequence);
        SetUp();
        Run(sequence);
    }
}

TEST_F(HistoryTest, KeepsTheLastHundredStepsOfALongRandomSession)
{
    std::string actions;
    const std::string kinds = "dfspclun<<>";
    for (int i = 0; i < 600; ++i) actions += kinds[rng() % kinds.size()];
    actions += std::string(150, 'd') + std::string(120, '<') + std::string(120, '>');
    Run(actions);
    EXPECT_EQ(HistoryStepsBack(), 100);
    // Back to the oldest step kept, and no further.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(StepBackInHistory()) << "step " << i;
    EXPECT_FALSE(StepBackInHistory());
    EXPECT_TRUE(Current() == model.states.front());
}

TEST_F(HistoryTest, StepsHoldOnlyWhatChanged)
{
    // A hundred one-pixel strokes cost a tile each; a hundred whole-bank loads
    // stay within a few megabytes.
    for (int i = 0; i < 100; ++i) {
        Pixel(i, 0) ^= 1;
        RecordHistoryStep();
    }
    EXPECT_LT(HistoryBytes(), std::size_t{100} * 1024);
    for (int i = 0; i < 100; ++i) {
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) BankPixel(i % 8, x, y) = static_cast<std::uint8_t>(x + y + i);
        RecordHistoryStep();
    }
    EXPECT_LT(HistoryBytes(), std::size_t{3} * 1024 * 1024);
}

TEST_F(HistoryTest, UnsavedMarksFollowWhatDiffersFromTheLastLoadOrSave)
{
    struct Case {
        const char* what;
        std::function<void(HistoryTest&)> act;
        std::vector<int> banks;
        bool palette;
    };
    const Case cases[] = {
        {"nothing", [](HistoryTest&) {}, {}, false},
        {"a pixel of bank 3", [](HistoryTest& t) { t.BankPixel(3, 5, 5) ^= 1; }, {3}, false},
        {"pixels of banks 0 and 7", [](HistoryTest& t) { t.BankPixel(0, 0, 0) ^= 1; t.BankPixel(7, 127, 127) ^= 1; }, {0, 7}, false},
        {"a palette entry", [](HistoryTest&) { ColorTable[200] ^= 0x10; }, {}, true},
        {"a blink", [](HistoryTest&) { ColorTable[kBlinkOverrideEntry] = 0xFFFFFF; }, {}, false},
        {"outside the banks", [](HistoryTest& t) { t.Pixel(600, 600) ^= 1; }, {}, false},
        {"a change and its undo", [](HistoryTest& t) { t.BankPixel(2, 1, 1) ^= 1; RecordHistoryStep(); StepBackInHistory(); }, {}, false},
        {"a change saved", [](HistoryTest& t) { t.BankPixel(4, 1, 1) ^= 1; MarkBankSaved(4); }, {}, false},
        {"a change, the palette saved", [](HistoryTest& t) { t.BankPixel(4, 1, 1) ^= 1; ColorTable[1] = 0; MarkPaletteSaved(); }, {4}, false},
        {"saved, then stepped back", [](HistoryTest& t) { t.BankPixel(5, 1, 1) ^= 1; RecordHistoryStep(); MarkBankSaved(5); StepBackInHistory(); }, {5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.act(*this);
        for (int bank = 0; bank < 8; ++bank)
            EXPECT_EQ(BankUnsaved(bank), std::find(c.banks.begin(), c.banks.end(), bank) != c.banks.end()) << bank;
        EXPECT_EQ(PaletteUnsaved(), c.palette);
        EXPECT_EQ(AnythingUnsaved(), c.palette || !c.banks.empty());
    }
}

TEST_F(HistoryTest, RecoveryFileKeepsTheWorkByteForByteAndRefusesDamage)
{
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) Pixel(x, y) = static_cast<std::uint8_t>(rng());
    ResetHistory();
    ColorTable[9] = 0x00ABCDEF;
    BankPixel(2, 0, 0) ^= 1;
    const WorkSnapshot work = CaptureWork();
    const std::vector<std::uint8_t> file = EncodeRecovery(work);
    ASSERT_EQ(file.size(), kRecoveryFileBytes);

    const auto back = DecodeRecovery(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->banks, work.banks);
    EXPECT_EQ(back->palette, work.palette);
    EXPECT_EQ(back->savedBanks, work.savedBanks);
    EXPECT_EQ(back->savedPalette, work.savedPalette);

    // Restored into a blank editor, the work and its unsaved marks come back.
    SetUp();
    RestoreWork(*back);
    EXPECT_TRUE(Current() == (State{work.banks, work.palette}));
    EXPECT_TRUE(BankUnsaved(2));
    EXPECT_TRUE(PaletteUnsaved());
    EXPECT_FALSE(BankUnsaved(3));

    std::vector<std::uint8_t> damaged = file;
    damaged[1000] ^= 1;
    EXPECT_FALSE(DecodeRecovery(damaged));
    EXPECT_FALSE(DecodeRecovery(std::span(file).first(file.size() - 1)));
    std::vector<std::uint8_t> longer = file;
    longer.push_back(0);
    EXPECT_FALSE(DecodeRecovery(longer));
}

// The map and the banks' palette rows are work like the banks: a change is a
// step, it counts as unsaved until saved, and the recovery copy keeps it.
TEST_F(HistoryTest, TheMapIsPartOfTheWork)
{
    const WorkMap starting = workMap;
    workMap.cells[33] = {.tile = 300, .row = 5, .hflip = true, .vflip = false, .priority = true, .kept = 0};
    bankPaletteRows[2] = 7;
    ASSERT_TRUE(RecordHistoryStep());
    const WorkMap changed = workMap;
    EXPECT_TRUE(MapUnsaved());
    EXPECT_TRUE(AnythingUnsaved());
    EXPECT_FALSE(BankUnsaved(0));

    ASSERT_TRUE(StepBackInHistory());
    EXPECT_EQ(workMap, starting);
    EXPECT_EQ(bankPaletteRows[2], 0);
    EXPECT_FALSE(MapUnsaved());
    ASSERT_TRUE(StepForwardInHistory());
    EXPECT_EQ(workMap, changed);
    EXPECT_EQ(bankPaletteRows[2], 7);
    MarkMapSaved();
    EXPECT_FALSE(MapUnsaved());

    // A larger map of another format, unsaved, through the recovery copy.
    workMap.format = formats::MapFormat::Nes;
    workMap.width = 64;
    workMap.height = 60;
    workMap.cells.assign(64 * 60, formats::MapCell{.tile = 9, .row = 3});
    const WorkSnapshot work = CaptureWork();
    const std::vector<std::uint8_t> file = EncodeRecovery(work);
    EXPECT_GT(file.size(), kRecoveryFileBytes);
    const auto back = DecodeRecovery(file);
    ASSERT_TRUE(back);
    SetUp();
    RestoreWork(*back);
    EXPECT_EQ(workMap.format, formats::MapFormat::Nes);
    EXPECT_EQ(workMap.cells, std::vector<formats::MapCell>(64 * 60, formats::MapCell{.tile = 9, .row = 3}));
    EXPECT_EQ(bankPaletteRows[2], 7);
    EXPECT_TRUE(MapUnsaved());  // it differs from the map saved above, which came back too
    std::vector<std::uint8_t> damaged = file;
    damaged[file.size() - 100] ^= 1;
    EXPECT_FALSE(DecodeRecovery(damaged));

    // Work with the map as it starts is written as before maps.
    SetUp();
    ResetHistory();
    EXPECT_EQ(EncodeRecovery(CaptureWork()).size(), kRecoveryFileBytes);
}

}  // namespace
