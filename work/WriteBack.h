#pragma once
// Writing the banks and colour words taken from files' ranges back into
// them, as one operation on the work: for each range whose work is unsaved,
// the bytes the drawing gives, the tiles (or colour words) that differ from
// what the file held when last read or written, and a journalled patch of
// those alone (files::PatchFile) while the file still holds those bytes
// there. Every question is asked through WriteBackQuestions before the first
// byte is written; the windows ask them and show the outcome. No Qt.

#include "formats/TileLayouts.h"
#include "platform/files/PatchFile.h"
#include "work/TileSources.h"

#include <cstdint>
#include <string>
#include <vector>

// A range as the questions and the report name it: bank 0..7, or the
// palette's entries first..first+count-1 (bank -1).
struct WrittenRangeName {
    std::string path;
    std::uint64_t offset = 0;
    int bank = -1;
    int first = 0;
    int count = 0;
};

enum class ConflictAnswer {
    Reload,     // those tiles take the file's content; the drawing on them goes, the rest is written
    Keep,       // nothing of that range is written; the work stays
    Overwrite,  // written over the other program's change (confirmed)
};

class WriteBackQuestions {
public:
    virtual ~WriteBackQuestions() = default;
    // Pixels of bank `bank` wider than its layout: true to write their low
    // bits (the bank then holds them), false to go back (nothing written).
    virtual bool KeepLowBits(int bank, const BankSource& source, const formats::WidePixels& wide) = 0;
    // Units (tiles in file order, or entries from the range's first) that
    // were drawn and that another program changed on disk since read.
    virtual ConflictAnswer AskAboutConflict(const WrittenRangeName& range, const std::vector<int>& units) = 0;
    // Overwriting loses `bytes` bytes of the other change: true to go on.
    virtual bool ConfirmOverwrite(const WrittenRangeName& range, std::size_t bytes) = 0;
    // Called while another program holds a file's lock; false stops waiting.
    virtual bool Waiting() = 0;
    // The wait for a lock is over (taken, or given up).
    virtual void WaitOver() {}
};

struct WriteBackReport {
    struct Written {
        WrittenRangeName range;
        int units = 0;  // tiles or colour words written
    };
    struct Failed {
        WrittenRangeName range;
        files::PatchFailure failure;
    };
    std::vector<Written> written;        // ranges now as the work shows them (units 0: nothing needed writing)
    std::vector<Failed> failed;
    std::vector<std::string> changedElsewhere;  // files changed outside what was written; those changes kept
    std::vector<int> notFromFiles;       // unsaved banks taken from no file's range (SAVE keeps those)
    bool wentBack = false;               // the user went back at a question: nothing written
    bool anyTaken = false;               // some bank or colour came from a file's range
    bool anyUnsaved = false;             // some of those had unsaved work
};

// Writes back every bank and the colour words whose work is unsaved and that
// came from a file's range; their unsaved marks clear once their bytes are
// on disk. The bank holds the low bits it wrote where the user chose them,
// and tiles reloaded at a question hold the file's content.
WriteBackReport WriteBackRanges(WriteBackQuestions& questions);
