#include "app/show_window.h"

#include <QWidget>

#include "ui/application_window.h"

void showAsRequested(QWidget *window, pictoclip::ShowRequest request,
                     ApplicationWindow *application)
{
    switch (request) {
        case pictoclip::ShowRequest::Maximized:
            window->showMaximized();
            return;
        case pictoclip::ShowRequest::MinimizedWithoutActivation:
            // Only this first showing leaves the focus where it was.
            window->setAttribute(Qt::WA_ShowWithoutActivating);
            if (application && application->canMinimize()) {
                window->show();
                application->minimize();
            } else {
                window->showMinimized();
            }
            window->setAttribute(Qt::WA_ShowWithoutActivating, false);
            return;
        case pictoclip::ShowRequest::Normal:
            break;
    }
    window->show();
}
