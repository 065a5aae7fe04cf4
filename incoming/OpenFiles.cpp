/*
 * Reads the files in order, handing each the next free bank, then passes the whole list to
 * TakeIncomingFiles and shows one message for refusals and rounded colours.
 */
#include "incoming/OpenFiles.h"

#include "formats/BankSheet.h"
#include "incoming/IncomingFiles.h"
#include "platform/Messages.h"
#include "work/EditorState.h"

#include <algorithm>
#include <vector>

int OpenFiles(const QStringList& paths, int firstBank)
{
    if (paths.isEmpty() || !editor.canvas) return 0;
    constexpr int kBanks = formats::kBankCount;
    int bank = std::clamp(firstBank, 0, kBanks);
    std::vector<IncomingFile> files;
    for (const QString& path : paths) {
        files.push_back(ReadIncomingFile(path, IncomingKind::Any, bank));
        const IncomingFile& file = files.back();
        // A sheet fills every bank; the next file finds none left.
        if (file.ok() && file.banksTaken() > 0) bank = file.banksTaken() == kBanks ? kBanks : bank + file.banksTaken();
    }
    const bool taken = TakeIncomingFiles(files);
    // When nothing was taken, the files that could be read leave the list, so the report holds
    // refusals only and no rounding note for colours that never arrived.
    if (!taken) std::erase_if(files, [](const IncomingFile& file) { return file.ok(); });
    const QString report = IncomingReport(files);
    if (!report.isEmpty()) platform::ShowMessage(report);
    return taken ? static_cast<int>(std::count_if(files.begin(), files.end(), [](const IncomingFile& f) { return f.ok(); }))
                 : 0;
}
