#pragma once
// The program's responder: Qt's message boxes and file dialogs.

#include "Messages.h"

namespace platform {

class QtDialogs : public DialogResponder {
public:
    void ShowMessage(const QString& text) override;
    Answer AskYesNoCancel(const QString& text, const QString& caption, QPoint topLeft) override;
    QString AskOpenFileName(const QString& filter) override;
    QString AskSaveFileName(const QString& filter) override;
};

}  // namespace platform
