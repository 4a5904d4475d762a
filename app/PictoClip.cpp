#include <QApplication>

#include "app/show_request.h"
#include "app/show_window.h"
#include "process/process.h"
#include "settings/settings.h"
#include "ui/accessibility_guard.h"
#include "ui/accessible_roles.h"
#include "ui/clipboard_keeper.h"
#include "ui/main.h"
#include "ui/style.h"
#include "ui/taskbar_button.h"

namespace {

// Native Wayland lets no client place its window or keep it on top, so on a
// Wayland session run through XWayland, unless the user chose a platform.
void preferXWayland()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

}  // namespace

int main(int argc, char *argv[])
{
    preferXWayland();
    QApplication app(argc, argv);
    accessibility_guard::install();
    installAccessibleRoles();
    chooseStyle();

    // The About window is built by the main window when it is first asked for.
    TfmMain fmMain(pictoclip::LocateSettings(pictoclip::ExecutablePath()));
    const TaskbarButton taskbarButton(&fmMain);

    showAsRequested(&fmMain, pictoclip::LauncherShowRequest());
    const int status = app.exec();
    clipboard_keeper::handOver();
    return status;
}
