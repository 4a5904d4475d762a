#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/show_request.h"
#include "app/show_window.h"
#include "process/process.h"
#include "settings/settings.h"
#include "ui/accessibility/accessible_roles.h"
#include "ui/desktop/desktop.h"
#include "ui/windows/main.h"

namespace {

// Native Wayland lets no client place its window or keep it on top, so on
// a Wayland session the program runs through XWayland wherever an X display
// is there: also where the session asks Qt for Wayland (a common line in
// sway's and Plasma's set-ups), which stays the choice should X fail. Any
// other platform asked for is the user's.
void preferXWayland()
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    const bool display = !qgetenv("DISPLAY").isEmpty();
    if (asked.isEmpty()) {
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
            qgetenv("XDG_SESSION_TYPE") == "wayland")
            qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    } else if (asked.startsWith("wayland") && display) {
        qputenv("QT_QPA_PLATFORM", "xcb;" + asked);
    }
}

// Without a display Qt says so in a few lines and aborts, leaving a core
// dump. While the application is made, Qt's messages are held back; a
// fatal one is said in one line instead, with exit status 1, and the held
// ones are passed on once the application stands.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QtMessageHandler g_qtHandler = nullptr;
QList<HeldMessage> *g_held = nullptr;

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fputs(
            "PictoClip needs a graphical session (X11, or Wayland with XWayland), "
            "and none could be opened.\n",
            stderr);
        std::_Exit(1);
    }
    g_held->append({type, context.category, message});
}

void passHeldMessages()
{
    qInstallMessageHandler(g_qtHandler);
    for (const HeldMessage &held : std::as_const(*g_held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
        g_qtHandler(held.type, context, held.text);
    }
}

}  // namespace

int main(int argc, char *argv[])
{
    preferXWayland();
    QList<HeldMessage> held;
    g_held = &held;
    g_qtHandler = qInstallMessageHandler(holdStartMessage);
    QApplication app(argc, argv);
    passHeldMessages();
    desktop::installAccessibilityGuard();
    accessible_roles::install();
    desktop::chooseStyle();

    // The About window is built by the main window when it is first asked for.
    TfmMain fmMain(pictoclip::LocateSettings(pictoclip::ExecutablePath()));
    TaskbarButton taskbarButton(&fmMain);
    QObject::connect(&fmMain, &TfmMain::closed,
                     [&taskbarButton] { taskbarButton.mainWindowClosed(); });
    QObject::connect(&fmMain, &TfmMain::closed, &desktop::handOverClipboardAsTheWindowCloses);
    showAsRequested(&fmMain, pictoclip::LauncherShowRequest());
    const int status = app.exec();
    desktop::handOverClipboard();
    return status;
}
