#pragma once
// The program's responder: Qt's message boxes and file dialogs.

#include "platform/Messages.h"

namespace platform {

class QtDialogs : public DialogResponder {
public:
    void ShowMessage(const QString& text) override;
    Answer AskYesNoCancel(const QString& text, const QString& caption, QPoint topLeft) override;
    bool AskYesNo(const QString& text) override;
    int AskChoice(const QString& text, const QStringList& buttons) override;
    QString AskOpenFileName(const QString& filter) override;
    QString AskOpenFileNameIn(const QStringList& filters, const QString& folder) override;
    QString AskSaveFileName(const QString& filter) override;
    QString AskSavePictureFileName(const QStringList& filters, int selected) override;

    // The folder the next file dialog opens in; each accepted dialog moves it
    // to the folder of its file. The working directory at first.
    QString folder;
};

}  // namespace platform
