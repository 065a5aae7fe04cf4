/*
 * Holds back Qt's log messages while the application object is built, and turns exceptions that
 * reach event dispatch into message boxes. Construction installs a temporary handler that queues
 * messages, or ends the process on a fatal one; applicationMade then restores the earlier handler
 * and replays the queue. After that, notify and the handler epilogue both pass what they catch to
 * ReportCurrentException.
 */
#include "platform/Application.h"

#include "platform/Messages.h"

#include <QList>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {

QtMessageHandler previousHandler = nullptr;
// The platform plugin's messages while the application is made, passed on
// once it is made.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
// Non-null only from the DisplayFailureReport constructor until applicationMade takes the list;
// read and changed under heldMessagesMutex, since messages can come from more than one thread.
QList<HeldMessage>* heldMessages = nullptr;
std::mutex heldMessagesMutex;

// The one line said when no display can be opened.
QByteArray NoDisplayLine()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return "pixoria: cannot start the display platform '" + platform + "'\n";
    if (display.isEmpty() && qgetenv("WAYLAND_DISPLAY").isEmpty())
        return "pixoria: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it in a desktop session or under Xvfb)\n";
    // At least one of the two variables is set here, and DISPLAY wins: with DISPLAY=:0 the line
    // names ':0' whatever WAYLAND_DISPLAY holds.
    return "pixoria: cannot open the display '" + (display.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : display) + "'\n";
}

void WhileMakingApplication(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const QByteArray line = NoDisplayLine();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
        // Leaves without running destructors or exit handlers, because the application object is
        // only half built at this point.
        std::_Exit(1);
    }
    // The font configuration is read on a thread of its own meanwhile.
    const std::lock_guard lock(heldMessagesMutex);
    if (heldMessages) heldMessages->append({type, QByteArray(context.category ? context.category : ""), text});
}

}  // namespace

DisplayFailureReport::DisplayFailureReport()
{
    {
        const std::lock_guard lock(heldMessagesMutex);
        heldMessages = new QList<HeldMessage>;
    }
    // The list exists before the handler goes in, so even the first message is kept.
    previousHandler = qInstallMessageHandler(WhileMakingApplication);
}

void DisplayFailureReport::applicationMade()
{
    qInstallMessageHandler(previousHandler);
    std::unique_ptr<QList<HeldMessage>> held;
    {
        const std::lock_guard lock(heldMessagesMutex);
        held.reset(std::exchange(heldMessages, nullptr));
    }
    for (const HeldMessage& message : *held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (previousHandler)
            previousHandler(message.type, context, message.text);
        else
            qt_message_output(message.type, context, message.text);
    }
}

// The DisplayFailureReport base is constructed before QApplication, so the handler is in place by
// the time Qt loads its platform plugin.
Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    applicationMade();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

namespace {
void (*handlerEpilogue)() = nullptr;
}

void SetHandlerEpilogue(void (*epilogue)())
{
    handlerEpilogue = epilogue;
}

void RunHandlerEpilogue()
{
    if (!handlerEpilogue) return;
    try {
        handlerEpilogue();
    } catch (...) {
        ReportCurrentException();
    }
}

void ReportCurrentException()
{
    try {
        // Rethrows the exception in flight to find its type, so this must be called from within a
        // catch block; with no exception in flight the process would terminate.
        throw;
    } catch (const std::exception& e) {
        ShowMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowMessage(QCoreApplication::translate("Application", "不明なエラーが発生しました。"));
    }
}

}  // namespace platform
