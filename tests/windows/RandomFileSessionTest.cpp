// A seeded random session through the main, load, save and bank copy windows, with the
// scripted dialog responder answering from a temporary folder that holds
// good files, short and long ones, a folder, a FIFO and a name whose
// extension differs in case. A model of the canvas, the palette and the
// folder follows it; after every step the program must agree with it:
// - a save followed by a load of the same name gives back the same bank and
//   palette byte for byte (the model's files are the format's bytes, written
//   by the plain reference encoder);
// - a failed load changes nothing, with the message of its file kind;
// - a failed save leaves the old files byte for byte (a CBB+GCB pair is one
//   write) and no temporary;
// - the canvas outside the touched bank never changes;
// - UNDO puts back what the last DOT changed;
// - the unsaved marks say which banks and whether the palette differ from
//   what was last loaded or saved, and the recovery copy holds the work and
//   those saved states, or is not there when nothing is unsaved.
// The seed is printed; PIXORIA_RANDOM_SEED repeats a run.

#include "FileTraps.h"
#include "app/Recovery.h"
#include "editing/UndoLog.h"
#include "work/History.h"
#include "work/RecoveryFormat.h"
#include "MainWindowFixture.h"
#include "views/MainWindowParts.h"
#include "ReferenceFormats.h"
#include "windows/RadioGroup.h"
#include "windows/LoadWindow.h"
#include "windows/BankCopyWindow.h"
#include "windows/SaveWindow.h"
#include "ui_LoadWindow.h"
#include "ui_BankCopyWindow.h"
#include "ui_SaveWindow.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

namespace {

const QString kCbbLoadFailed = QStringLiteral("ＣＢＢファイルの読込に失敗しました。");
const QString kGcbLoadFailed = QStringLiteral("ＧＣＢファイルの読込に失敗しました。");
const QString kCbbSaveFailed = QStringLiteral("ＣＢＢのセーブに失敗しました。");
const QString kGcbSaveFailed = QStringLiteral("ＧＣＢのセーブに失敗しました。");

using Bytes = std::vector<std::uint8_t>;

// What the folder holds under one name.
struct Entry {
    enum Kind { File, Folder, Fifo } kind = File;
    Bytes bytes;
};

// The names the dialogs answer with: stems with and without extensions, in
// either case, a folder, a FIFO, files too short or longer than their kind,
// a name in a missing folder, and new names.
const char* const kNames[] = {
    "hero",      "hero.CBB",  "hero.GCB", "hero.txt",  "hero.cbb",  "pal",       "pal.gcb",    "fresh",
    "new.x.CBB", "lower",     "lower.CBB", "lower.gcb", "short",    "short.GCB", "long",       "long.CBB",
    "folder",    "folder.CBB", "fifo",    "fifo.GCB",  "missing/x", "missing/x.CBB",
};
// Saves do not aim at the FIFO: replacing one is not what this session checks.
bool SavesTo(const QString& name) { return !name.startsWith(QStringLiteral("fifo")); }

// One planned visit step in a window: the kind (0 CBB+GCB, 1 CBB, 2 GCB), the
// bank, the name (empty: the dialog is cancelled), the answer to a question
// and, for a save, whether the disk is full.
struct FileStep {
    int kind = 0;
    int bank = 0;
    QString name;
    bool yes = true;
    bool fullDisk = false;
};

class RandomFileSession : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        unsigned seed = 20261218;
        if (const char* given = std::getenv("PIXORIA_RANDOM_SEED")) seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
        this->seed = seed;
        random.seed(seed);
        Start();
        form().previewTimer.stop();
        files = QDir(dir.path());
        ASSERT_TRUE(files.mkdir(QStringLiteral("files")));
        ASSERT_TRUE(files.cd(QStringLiteral("files")));

        // The whole canvas, outside the banks too, and the palette at random.
        for (std::size_t i = 0; i < kCanvasBytes; ++i) editor.canvas[i] = static_cast<std::uint8_t>(random());
        for (int i = 0; i < 256; ++i) ColorTable[static_cast<std::size_t>(i)] = random() & 0xFFFFFF;
        canvas.assign(editor.canvas, editor.canvas + kCanvasBytes);
        std::copy_n(ColorTable.begin(), 256, colours.begin());
        // All of it counts as loaded: nothing unsaved.
        ResetHistory();
        for (int bank = 0; bank < 8; ++bank) savedBanks[static_cast<std::size_t>(bank)] = BankPixels(bank);
        savedColours = colours;
        ASSERT_TRUE(state.isValid());
        recovery = std::make_unique<RecoverySession>(state.path());

        AddFile(QStringLiteral("hero.CBB"), RandomBytes(16384));
        AddFile(QStringLiteral("hero.GCB"), RandomBytes(512));
        AddFile(QStringLiteral("pal.GCB"), RandomBytes(512));
        AddFile(QStringLiteral("lower.cbb"), RandomBytes(16384));
        AddFile(QStringLiteral("lower.gcb"), RandomBytes(512));
        AddFile(QStringLiteral("short.CBB"), RandomBytes(16383));
        AddFile(QStringLiteral("short.GCB"), RandomBytes(511));
        AddFile(QStringLiteral("long.CBB"), RandomBytes(20000));
        AddFile(QStringLiteral("long.GCB"), RandomBytes(600));
        for (const char* name : {"folder.CBB", "folder.GCB"}) {
            ASSERT_TRUE(files.mkdir(QString::fromLatin1(name)));
            model[QString::fromLatin1(name)] = {Entry::Folder, {}};
        }
        for (const char* name : {"fifo.CBB", "fifo.GCB"}) {
            ASSERT_TRUE(MakeFifo(files.filePath(QString::fromLatin1(name))));
            model[QString::fromLatin1(name)] = {Entry::Fifo, {}};
        }
        pointer->click(Qt::LeftButton, At(ui().dotTool));  // DOT
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    Bytes RandomBytes(std::size_t n)
    {
        Bytes bytes(n);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        return bytes;
    }
    void AddFile(const QString& name, const Bytes& bytes)
    {
        ASSERT_TRUE(WriteWholeFile(files.filePath(name), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                                     static_cast<qsizetype>(bytes.size()))));
        model[name] = {Entry::File, bytes};
    }

    // The name with its extension (from the last '.', when no '/' follows
    // it) replaced by `extension`.
    static QString Derived(const QString& name, const QString& extension)
    {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        return (dot > slash ? name.left(dot) : name) + extension;
    }

    // The name a load reads: the name itself when it exists, else a file or
    // FIFO whose name differs only in the case of its extension.
    QString Resolved(const QString& name) const
    {
        if (model.count(name)) return name;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        for (const auto& [candidate, entry] : model) {
            if (entry.kind == Entry::Folder || candidate.size() != name.size() || !candidate.startsWith(name.left(dot + 1)))
                continue;
            if (candidate.mid(dot + 1).compare(name.mid(dot + 1), Qt::CaseInsensitive) == 0) return candidate;
        }
        return name;
    }

    // The first `needed` bytes the model's folder gives for `name`, or none.
    const Bytes* Readable(const QString& name, std::size_t needed) const
    {
        const auto found = model.find(Resolved(name));
        if (found == model.end() || found->second.kind != Entry::File || found->second.bytes.size() < needed) return nullptr;
        return &found->second.bytes;
    }

    Bytes BankPixels(int bank) const
    {
        const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
        Bytes pixels;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) pixels.push_back(canvas[static_cast<std::size_t>(r.top + y) * kCanvasSide + r.left + x]);
        return pixels;
    }

    // What a load does to the model, and the messages it shows.
    // What a load does to the model, the messages it shows and the questions
    // it asks: one question when a bank or the palette it replaces is unsaved.
    QStringList ModelLoad(const FileStep& s, int& questions)
    {
        questions = 0;
        if (s.name.isEmpty()) return {};
        QStringList messages;
        const Bytes* tiles = nullptr;
        const Bytes* palette = nullptr;
        if (s.kind != 2) {
            tiles = Readable(Derived(s.name, QStringLiteral(".CBB")), 16384);
            if (!tiles) {
                messages << kCbbLoadFailed;
                ++failedLoads;
            }
        }
        if (s.kind != 1) {
            palette = Readable(Derived(s.name, QStringLiteral(".GCB")), 512);
            if (!palette) {
                messages << kGcbLoadFailed;
                ++failedLoads;
            }
        }
        const bool unsavedAtStake = (tiles && BankPixels(s.bank) != savedBanks[static_cast<std::size_t>(s.bank)]) ||
                                    (palette && colours != savedColours);
        if (unsavedAtStake) questions = 1;
        if (unsavedAtStake && !s.yes) return messages;
        if (tiles) {
            const Bytes pixels = reference::DecodeCbb(*tiles);
            const Rect& r = editor.bankRects[static_cast<std::size_t>(s.bank)];
            for (int y = 0; y < 128; ++y)
                std::copy_n(pixels.begin() + y * 128, 128, canvas.begin() + static_cast<std::ptrdiff_t>((r.top + y) * kCanvasSide + r.left));
            savedBanks[static_cast<std::size_t>(s.bank)] = pixels;
            ++loads;
        }
        if (palette) {
            for (std::size_t i = 0; i < 256; ++i)
                colours[i] = reference::GcbColour(static_cast<std::uint16_t>((*palette)[2 * i] | (*palette)[2 * i + 1] << 8));
            savedColours = colours;
            ++loads;
        }
        return messages;
    }

    // What a save does to the model, the messages it shows and the questions it asks.
    QStringList ModelSave(const FileStep& s, int& questions)
    {
        questions = 0;
        if (s.name.isEmpty()) return {};
        std::vector<QString> targets;
        // A derived name that exists only with its extension in another case
        // names that file, as loading does: it is written under its own name.
        if (s.kind != 2) targets.push_back(Resolved(Derived(s.name, QStringLiteral(".CBB"))));
        if (s.kind != 1) targets.push_back(Resolved(Derived(s.name, QStringLiteral(".GCB"))));
        // The dialog asked about the name as typed; other existing names are asked about once.
        std::vector<bool> write(targets.size(), true);
        for (std::size_t t = 0; t < targets.size(); ++t) {
            if (targets[t] != s.name && model.count(targets[t])) {
                questions = 1;
                write[t] = s.yes;
            }
        }
        // The files written are one write: the first that fails fails them all.
        for (std::size_t t = 0; t < targets.size(); ++t) {
            if (!write[t]) continue;
            const auto found = model.find(targets[t]);
            const bool fails = s.fullDisk || targets[t].contains(QLatin1Char('/')) ||
                               (found != model.end() && found->second.kind != Entry::File);
            if (fails) {
                // Neither is written: each has its message, the bank's first.
                ++failedSaves;
                QStringList messages;
                for (std::size_t u = 0; u < targets.size(); ++u)
                    if (write[u])
                        messages << (targets[u].endsWith(QStringLiteral(".CBB"), Qt::CaseInsensitive) ? kCbbSaveFailed : kGcbSaveFailed);
                return messages;
            }
        }
        QStringList messages;
        for (std::size_t t = 0; t < targets.size(); ++t) {
            if (!write[t]) continue;
            const bool cbb = targets[t].endsWith(QStringLiteral(".CBB"), Qt::CaseInsensitive);
            Bytes bytes;
            if (cbb) {
                bytes = reference::EncodeCbb(BankPixels(s.bank));
                savedBanks[static_cast<std::size_t>(s.bank)] = BankPixels(s.bank);
            } else {
                std::vector<std::uint32_t> palette(colours.begin(), colours.end());
                bytes = reference::EncodeGcb(palette);
                savedColours = colours;
            }
            model[targets[t]] = {Entry::File, bytes};
            ++saves;
        }
        return messages;
    }

    // The program's canvas, palette and folder against the model.
    void CheckAgainstTheModel(const QString& what)
    {
        SCOPED_TRACE(::testing::Message() << "step " << step << ": " << what.toStdString());
        if (!std::equal(canvas.begin(), canvas.end(), editor.canvas)) {
            for (std::size_t i = 0; i < kCanvasBytes; ++i)
                ASSERT_EQ(editor.canvas[i], canvas[i]) << "canvas " << i % kCanvasSide << "," << i / kCanvasSide;
        }
        for (std::size_t i = 0; i < 256; ++i) ASSERT_EQ(ColorTable[i], colours[i]) << "colour " << i;
        QStringList names;
        for (const auto& [name, entry] : model) names << name;
        ASSERT_EQ(FolderEntries(files.path()).join(QLatin1Char(' ')).toStdString(), names.join(QLatin1Char(' ')).toStdString())
            << "the folder holds other names (a temporary?)";
        for (const auto& [name, entry] : model) {
            if (entry.kind != Entry::File) continue;
            const QByteArray onDisk = ReadWholeFile(files.filePath(name));
            ASSERT_TRUE(onDisk.size() == static_cast<qsizetype>(entry.bytes.size()) &&
                        std::equal(entry.bytes.begin(), entry.bytes.end(), reinterpret_cast<const std::uint8_t*>(onDisk.constData())))
                << name.toStdString() << " is not byte for byte what was last written";
        }
        CheckUnsavedWork();
    }

    // The unsaved marks, and the recovery copy written now, against the model.
    void CheckUnsavedWork()
    {
        bool anything = colours != savedColours;
        ASSERT_EQ(PaletteUnsaved(), colours != savedColours) << "step " << step;
        for (int bank = 0; bank < 8; ++bank) {
            const bool unsaved = BankPixels(bank) != savedBanks[static_cast<std::size_t>(bank)];
            anything = anything || unsaved;
            ASSERT_EQ(BankUnsaved(bank), unsaved) << "step " << step << ": bank " << bank;
        }
        // The copy is written a step in four, as the timer would.
        if (Uniform(0, 3) != 0) return;
        recovery->writeNow();
        const QByteArray copy = ReadWholeFile(recovery->recoveryPath());
        ASSERT_EQ(!copy.isEmpty(), anything) << "step " << step << ": a recovery copy exactly when work is unsaved";
        if (copy.isEmpty()) return;
        const auto work = DecodeRecovery(std::span(reinterpret_cast<const std::uint8_t*>(copy.constData()),
                                                    static_cast<std::size_t>(copy.size())));
        ASSERT_TRUE(work) << "step " << step;
        for (int bank = 0; bank < 8; ++bank) {
            const auto at = work->banks.begin() + bank * 128 * 128;
            ASSERT_TRUE(std::equal(at, at + 128 * 128, BankPixels(bank).begin())) << "step " << step << ": bank " << bank;
            const auto saved = work->savedBanks.begin() + bank * 128 * 128;
            ASSERT_TRUE(std::equal(saved, saved + 128 * 128, savedBanks[static_cast<std::size_t>(bank)].begin()))
                << "step " << step << ": saved bank " << bank;
        }
        ASSERT_EQ(work->palette, colours) << "step " << step;
        ASSERT_EQ(work->savedPalette, savedColours) << "step " << step;
        ++recoveryChecks;
    }

    FileStep RandomFileStep(bool saving)
    {
        FileStep s;
        s.kind = Uniform(0, 2);
        s.bank = Uniform(0, 7);
        if (Uniform(0, 9) > 0) {
            do {
                s.name = QString::fromLatin1(kNames[Uniform(0, static_cast<int>(std::size(kNames)) - 1)]);
            } while (saving && !SavesTo(s.name));
        }
        s.yes = Uniform(0, 1) == 1;
        s.fullDisk = saving && Uniform(0, 7) == 0;
        return s;
    }

    // One button press in the load or save window, checked against the model.
    void FileWindowStep(bool saving, const FileStep& s)
    {
        platform::Form& window = saving ? static_cast<platform::Form&>(*saveWindow) : static_cast<platform::Form&>(*loadWindow);
        RadioGroup* kind = saving ? saveWindow->ui().fileKindGroup : loadWindow->ui().fileKindGroup;
        RadioGroup* bank = saving ? saveWindow->ui().bankGroup : loadWindow->ui().bankGroup;
        ASSERT_TRUE(window.isVisible()) << "step " << step;
        kind->item(s.kind)->click();
        bank->item(s.bank)->click();
        dialogs.shown.clear();
        dialogs.questions.clear();
        dialogs.answer = s.yes ? platform::Answer::Yes : platform::Answer::No;
        const QString chosen = s.name.isEmpty() ? QString() : files.filePath(s.name);
        (saving ? dialogs.saveName : dialogs.openName) = chosen;
        int questions = 0;
        const QStringList messages = saving ? ModelSave(s, questions) : ModelLoad(s, questions);
        if (s.name.isEmpty()) ++cancels;
        {
            std::unique_ptr<FileSizeCap> cap;
            if (s.fullDisk) cap = std::make_unique<FileSizeCap>(100);
            (saving ? saveWindow->ui().saveButton : loadWindow->ui().loadButton)->click();
        }
        const QString what = QStringLiteral("%1 %2 into bank %3 as %4 %5%6")
                                 .arg(saving ? QStringLiteral("save") : QStringLiteral("load"))
                                 .arg(s.kind)
                                 .arg(s.bank)
                                 .arg(s.name.isEmpty() ? QStringLiteral("(cancelled)") : s.name)
                                 .arg(s.yes ? QStringLiteral("yes") : QStringLiteral("no"))
                                 .arg(s.fullDisk ? QStringLiteral(", disk full") : QString());
        // The headlines; a load's refusal lines (name and reason) are the file windows' test's.
        QStringList headlines;
        for (const QString& shown : dialogs.shown) headlines.append(shown.section(QLatin1Char('\n'), 0, 0));
        ASSERT_EQ(headlines.join(QLatin1Char('|')).toStdString(), messages.join(QLatin1Char('|')).toStdString()) << "step " << step << ": " << what.toStdString();
        ASSERT_EQ(dialogs.questions.size(), questions) << "step " << step << ": " << what.toStdString();
        if (questions) ++(s.yes ? yesAnswers : noAnswers);
        CheckAgainstTheModel(what);
    }

    // A visit to the load or save window from the main window's label: a few
    // steps (the steered one first, if any), then the window is closed by its
    // button or its title bar, and the main window is back.
    void Visit(bool saving, const std::vector<FileStep>& planned)
    {
        platform::Form* window = saving ? static_cast<platform::Form*>(saveWindow) : static_cast<platform::Form*>(loadWindow);
        const int steps = static_cast<int>(planned.size()) + Uniform(0, 3);
        const bool byButton = Uniform(0, 1) == 0;
        bool ran = false;
        QTimer::singleShot(0, window, [&] {
            ran = true;
            for (int n = 0; n < steps && !HasFatalFailure(); ++n, ++step)
                FileWindowStep(saving, n < static_cast<int>(planned.size()) ? planned[static_cast<std::size_t>(n)]
                                                                            : RandomFileStep(saving));
            if (byButton)
                (saving ? saveWindow->ui().closeButton : loadWindow->ui().closeButton)->click();
            else
                window->close();
        });
        pointer->click(Qt::LeftButton, At(saving ? ui().saveLabel : ui().loadLabel));
        ASSERT_TRUE(ran) << "step " << step << ": the window did not open";
        if (HasFatalFailure()) return;
        ASSERT_FALSE(window->isVisible()) << "step " << step;
        ASSERT_TRUE(form().isVisible()) << "step " << step;
        ++visits;
    }

    // A step in the main window: a DOT in the zoom pane, a colour slider, or a
    // bank label. Only the current bank's pixels and the chosen colour may change.
    void MainWindowStep(int kind)
    {
        switch (kind) {
        case 0:
            pointer->click(Qt::LeftButton, {304 + Uniform(0, 255), 136 + Uniform(0, 255)});
            // The pixels the DOT logged, with the model's values from before it.
            lastDot.clear();
            for (int i = 0; i < editor.undoCount; ++i) {
                const UndoRecord& r = UndoLog[static_cast<std::size_t>(i)];
                const std::size_t at = static_cast<std::size_t>(r.y) * kCanvasSide + r.x;
                lastDot.emplace_back(at, canvas[at]);
            }
            break;
        case 1: (Uniform(0, 1) ? ui().redSlider : ui().blueSlider)->setValue(Uniform(0, 255)); break;
        case 2: pointer->click(Qt::LeftButton, At(mainWindowParts.bankLabels[static_cast<std::size_t>(Uniform(0, 7))])); break;
        case 3: {
            // UNDO: what the last DOT changed goes back, in whatever bank it was.
            pointer->click(Qt::LeftButton, At(ui().undoLabel));
            for (auto it = lastDot.rbegin(); it != lastDot.rend(); ++it) canvas[it->first] = it->second;
            lastDot.clear();
            ++undos;
            ASSERT_TRUE(std::equal(canvas.begin(), canvas.end(), editor.canvas)) << "step " << step << ": UNDO";
            return;
        }
        }
        const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
        for (int y = 0; y < kCanvasSide; ++y)
            for (int x = 0; x < kCanvasSide; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kCanvasSide + static_cast<std::size_t>(x);
                if (editor.canvas[i] == canvas[i]) continue;
                ASSERT_TRUE(bank.contains(x, y)) << "step " << step << ": canvas " << x << "," << y << " outside bank " << editor.bank;
                canvas[i] = editor.canvas[i];
            }
        int changed = 0;
        for (std::size_t i = 0; i < 256; ++i) {
            if (ColorTable[i] == colours[i]) continue;
            ++changed;
            colours[i] = ColorTable[i];
        }
        ASSERT_LE(changed, 1) << "step " << step;
        CheckUnsavedWork();
    }

    // A visit to the bank copy window: one tile copied from the source pane by
    // a right click and pasted by a left click into the target pane, then EDIT.
    // Only the target bank may change, and only the pasted tile of it.
    void BankCopyVisit()
    {
        pointer->click(Qt::LeftButton, At(ui().copyLabel));
        ASSERT_TRUE(bankCopyWindow->isVisible()) << "step " << step;
        platform::PointerDriver copyPointer(*bankCopyWindow);
        Ui::BankCopyWindow& u = bankCopyWindow->ui();
        const QWidget* targets[] = {u.targetBank0, u.targetBank1, u.targetBank2, u.targetBank3,
                                    u.targetBank4, u.targetBank5, u.targetBank6, u.targetBank7};
        copyPointer.click(Qt::LeftButton, targets[Uniform(0, 7)]->mapTo(bankCopyWindow, QPoint(2, 2)));
        const QPoint source(8 + 16 * Uniform(0, 15) + 6, 136 + 16 * Uniform(0, 15) + 6);
        const int tx = Uniform(0, 15);
        const int ty = Uniform(0, 15);
        copyPointer.click(Qt::RightButton, source);
        copyPointer.click(Qt::LeftButton, QPoint(304 + 16 * tx + 6, 136 + 16 * ty + 6));
        copyPointer.click(Qt::LeftButton, bankCopyWindow->ui().editLabel->mapTo(bankCopyWindow, QPoint(2, 2)));
        ASSERT_TRUE(form().isVisible()) << "step " << step;
        const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.copyTargetBank)];
        const Rect tile{bank.left + 8 * tx, bank.top + 8 * ty, bank.left + 8 * tx + 8, bank.top + 8 * ty + 8};
        for (int y = 0; y < kCanvasSide; ++y)
            for (int x = 0; x < kCanvasSide; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * kCanvasSide + static_cast<std::size_t>(x);
                if (editor.canvas[i] == canvas[i]) continue;
                ASSERT_TRUE(tile.contains(x, y)) << "step " << step << ": canvas " << x << "," << y << " outside the pasted tile";
                canvas[i] = editor.canvas[i];
            }
        ++copyVisits;
        CheckUnsavedWork();
    }

    unsigned seed = 0;
    std::mt19937 random;
    QDir files;
    std::map<QString, Entry> model;
    std::vector<std::uint8_t> canvas;
    std::array<std::uint32_t, 256> colours{};
    // What was last loaded or saved, by the model.
    std::array<Bytes, 8> savedBanks;
    std::array<std::uint32_t, 256> savedColours{};
    std::vector<std::pair<std::size_t, std::uint8_t>> lastDot;
    QTemporaryDir state;
    std::unique_ptr<RecoverySession> recovery;
    int undos = 0, recoveryChecks = 0, copyVisits = 0, mainSteps = 0;
    int step = 0;
    int visits = 0, loads = 0, failedLoads = 0, saves = 0, failedSaves = 0, cancels = 0, yesAnswers = 0, noAnswers = 0;
};

TEST_F(RandomFileSession, LoadsAndSavesAgreeWithAModelOfTheFolder)
{
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " (set PIXORIA_RANDOM_SEED to repeat)");
    // A visit at least every 8 steps is steered through this round, so that each kind of
    // outcome comes for any seed: a pair saved and read back into another
    // bank, a derived name asked about (yes and no), a full disk over an old
    // file, a cancel, and loads of a folder, a FIFO, short, long and
    // case-differing files and a missing one.
    const std::vector<std::pair<bool, FileStep>> round = {
        {true, {0, 3, QStringLiteral("fresh"), true, false}},
        {false, {0, 6, QStringLiteral("fresh.CBB"), true, false}},
        {true, {0, 1, QStringLiteral("hero"), true, false}},
        {true, {1, 2, QStringLiteral("hero"), false, false}},
        {true, {0, 5, QStringLiteral("hero.CBB"), true, true}},
        {true, {2, 0, QString(), true, false}},
        {false, {0, 4, QStringLiteral("folder"), true, false}},
        {false, {0, 2, QStringLiteral("fifo"), true, false}},
        {false, {0, 7, QStringLiteral("short"), true, false}},
        {false, {0, 1, QStringLiteral("long"), true, false}},
        {false, {0, 0, QStringLiteral("lower.CBB"), true, false}},
        {false, {1, 3, QStringLiteral("missing/x"), true, false}},
    };
    std::size_t next = 0;
    int steerAt = 0;
    for (step = 0; step < 600;) {
        const bool steered = step >= steerAt;
        if (steered || Uniform(0, 3) == 0) {
            std::vector<FileStep> planned;
            bool saving = Uniform(0, 1) == 1;
            if (steered) {
                saving = round[next % round.size()].first;
                planned.push_back(round[next % round.size()].second);
                ++next;
                steerAt = step + 8;
            }
            Visit(saving, planned);
        } else {
            // UNDO comes every 10th main-window step and the bank copy window
            // every 25th, for any seed.
            if (mainSteps % 25 == 24)
                BankCopyVisit();
            else
                MainWindowStep(mainSteps % 10 == 9 ? 3 : Uniform(0, 3));
            ++mainSteps;
            ++step;
        }
        if (HasFatalFailure()) return;
    }
    std::printf("seed %u: %d steps\n", seed, step);
    // The steered visits alone give each of these several times.
    EXPECT_GE(loads, 10);
    EXPECT_GE(failedLoads, 10);
    EXPECT_GE(saves, 10);
    EXPECT_GE(failedSaves, 3);
    EXPECT_GE(cancels, 3);
    EXPECT_GE(yesAnswers, 3);
    EXPECT_GE(noAnswers, 3);
    EXPECT_GE(undos, 10);
    EXPECT_GE(recoveryChecks, 10);
    EXPECT_GE(copyVisits, 5);
    recovery->endCleanly();
}

}  // namespace
