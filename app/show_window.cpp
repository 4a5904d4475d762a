#include "app/show_window.h"

#include <QWidget>

#include "ui/desktop/desktop.h"

void showAsRequested(QWidget *window, pictoclip::ShowRequest request)
{
    switch (request) {
        case pictoclip::ShowRequest::Maximized:
            window->showMaximized();
            return;
        case pictoclip::ShowRequest::MinimizedWithoutActivation:
            // Only this first showing leaves the focus where it was.
            window->setAttribute(Qt::WA_ShowWithoutActivating);
            desktop::showMinimizedToTaskbarButton(window);
            window->setAttribute(Qt::WA_ShowWithoutActivating, false);
            return;
        case pictoclip::ShowRequest::Normal:
            break;
    }
    window->show();
}
