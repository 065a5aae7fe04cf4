#pragma once
// The application object: it reports an error that escapes an event handler in
// a message box with the error's own text and lets the program go on, so no
// exception ever crosses Qt's event loop.

#include <QApplication>

namespace platform {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the text of the exception in flight in a message box.
void ReportCurrentException();

}  // namespace platform
