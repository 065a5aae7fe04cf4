#pragma once
// The program's general error report: an error that escapes an event handler is
// shown in a message box with its own text, and the program goes on. Handlers
// run through RunReported, so no exception unwinds through Qt's code; the
// application object catches at its event dispatch as a last resort.

#include <QApplication>

#include <type_traits>
#include <utility>

namespace platform {

// While the application object is made: Qt's platform plugin ends the process
// with an abort when it finds no display. This says so in one line on
// standard error and exits with status 1 instead; the plugin's own warnings
// of a start that goes on are passed on as usual.
class DisplayFailureReport {
protected:
    DisplayFailureReport();
    // The application object is made: Qt's messages go their usual way again.
    void applicationMade();
};

class Application : private DisplayFailureReport, public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the text of the exception in flight in a message box.
void ReportCurrentException();

// What runs after every handler that RunReported runs, once it is done,
// whether it finished or failed: the program ends each user action there.
// Nothing by default; setting it again replaces it.
void SetHandlerEpilogue(void (*epilogue)());
// Runs the epilogue, reporting an error it raises.
void RunHandlerEpilogue();

// Runs one event handler of the user's; an error it raises is reported and
// goes no further. The handler epilogue follows it.
template <typename Handler>
void RunReported(Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        ReportCurrentException();
    }
    RunHandlerEpilogue();
}

// The same for a handler that ends no user action and changes no work: a
// paint, a window's activation, the pointer moving, a timer's tick. It skips
// the epilogue, which would otherwise compare the unchanged work on every
// frame (a gesture's moves end with its release, which is a user's handler).
template <typename Handler>
void RunReportedPassive(Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        ReportCurrentException();
    }
}

// Runs the program's start and message loop. An error that escapes them is
// shown in a message box with its own text, and the result is then a failure
// status (1), never success. The application object and the dialog responder
// must be alive around the call, so that the report can be shown.
template <typename Start>
int RunProgram(Start&& start)
{
    try {
        return start();
    } catch (...) {
        ReportCurrentException();
        return 1;
    }
}

// Wraps a handler for a signal connection so that it runs through RunReported
// (or, as `passive`, through RunReportedPassive). The handler takes the
// signal's arguments, or none.
template <bool passive = false, typename Handler>
auto Reported(Handler handler)
{
    return [handler](auto&&... args) {
        const auto run = [&] {
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(args...);
            else
                handler();
        };
        if constexpr (passive)
            RunReportedPassive(run);
        else
            RunReported(run);
    };
}

template <typename Handler>
auto ReportedPassive(Handler handler)
{
    return Reported<true>(std::move(handler));
}

}  // namespace platform
