#include "platform/Messages.h"

namespace platform {

namespace {

// In force when no responder is installed: messages go to standard error and
// questions are answered with Cancel or No and
// file dialogs are cancelled.
class StderrResponder : public DialogResponder {
public:
    void ShowMessage(const QString& text) override { qWarning("%s", qUtf8Printable(text)); }
    Answer AskYesNoCancel(const QString&, const QString&, QPoint) override { return Answer::Cancel; }
    bool AskYesNo(const QString&) override { return false; }
    int AskChoice(const QString&, const QStringList&) override { return -1; }
    QString AskOpenFileName(const QString&) override { return {}; }
    QString AskSaveFileName(const QString&) override { return {}; }
    QString AskSavePictureFileName(const QStringList&, int) override { return {}; }
};

StderrResponder fallbackResponder;
DialogResponder* current = &fallbackResponder;

}  // namespace

DialogResponder* InstallResponder(DialogResponder* responder)
{
    DialogResponder* previous = current;
    current = responder ? responder : &fallbackResponder;
    return previous;
}

DialogResponder& Dialogs()
{
    return *current;
}

void ShowMessage(const QString& text)
{
    current->ShowMessage(text);
}

}  // namespace platform
