#pragma once
// Every message box, question and file dialog of the program goes through one
// responder. The program installs the Qt dialogs; window tests install a
// scripted responder, so no test ever waits on a modal dialog.

#include <QPoint>
#include <QString>
#include <QStringList>

namespace platform {

enum class Answer { Yes, No, Cancel };

class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    // A plain message box captioned with the application title.
    virtual void ShowMessage(const QString& text) = 0;
    // A Yes / No / Cancel question with its top-left corner at `topLeft`.
    virtual Answer AskYesNoCancel(const QString& text, const QString& caption, QPoint topLeft) = 0;
    // A Yes / No question; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // A question whose buttons say what each answer does: the index of the
    // button pressed, or -1 when the box was closed without one. The last
    // button is the default and the one Escape presses.
    virtual int AskChoice(const QString& text, const QStringList& buttons) = 0;
    // A file name, or an empty string when the dialog was cancelled. `filter`
    // is the pattern of the files listed ("*.CBB"), matched whatever the case
    // of their extension; the name need not exist. The save dialogs ask before
    // a chosen file is replaced.
    virtual QString AskOpenFileName(const QString& filter) = 0;
    // The open dialog with entries "description (patterns)", the first shown
    // first, starting in `folder` (empty: where the last dialog was). A
    // responder without entries or folders asks for any file.
    virtual QString AskOpenFileNameIn(const QStringList& filters, const QString& folder)
    {
        (void)filters;
        (void)folder;
        return AskOpenFileName(QStringLiteral("*"));
    }
    virtual QString AskSaveFileName(const QString& filter) = 0;
    // The picture save dialog: `filters` are its entries "description
    // (patterns)" in order, `selected` the entry shown first.
    virtual QString AskSavePictureFileName(const QStringList& filters, int selected) = 0;
};

// The responder in force; the previous one is returned so tests can restore it.
DialogResponder* InstallResponder(DialogResponder* responder);
DialogResponder& Dialogs();

// Installs a responder for the life of the scope.
class ResponderScope {
public:
    explicit ResponderScope(DialogResponder* responder) : previous_(InstallResponder(responder)) {}
    ~ResponderScope() { InstallResponder(previous_); }
    ResponderScope(const ResponderScope&) = delete;
    ResponderScope& operator=(const ResponderScope&) = delete;

private:
    DialogResponder* previous_;
};

void ShowMessage(const QString& text);

// Answers from a script and records what was shown: for tests.
class ScriptedResponder : public DialogResponder {
public:
    void ShowMessage(const QString& text) override { shown.append(text); }
    Answer AskYesNoCancel(const QString& text, const QString&, QPoint topLeft) override
    {
        questions.append(text);
        lastQuestionAt = topLeft;
        return answer;
    }
    bool AskYesNo(const QString& text) override
    {
        questions.append(text);
        return answer == Answer::Yes;
    }
    int AskChoice(const QString& text, const QStringList& buttons) override
    {
        questions.append(text);
        choiceButtons = buttons;
        return choice;
    }
    QString AskOpenFileName(const QString& filter) override
    {
        fileDialogs.append(QStringLiteral("open ") + filter);
        return openName;
    }
    QString AskSaveFileName(const QString& filter) override
    {
        fileDialogs.append(QStringLiteral("save ") + filter);
        return saveName;
    }
    QString AskSavePictureFileName(const QStringList& filters, int selected) override
    {
        fileDialogs.append(QStringLiteral("picture"));
        pictureFilters = filters;
        pictureSelected = selected;
        return saveName;
    }

    QStringList shown;
    QStringList questions;
    QPoint lastQuestionAt;
    Answer answer = Answer::Cancel;
    int choice = -1;            // the button AskChoice presses
    QStringList choiceButtons;  // the buttons of the last AskChoice
    // The file dialogs run, in order: "open *.CBB", "save *.GCB", "picture".
    QStringList fileDialogs;
    QStringList pictureFilters;
    int pictureSelected = -1;
    QString openName;
    QString saveName;
};

}  // namespace platform
