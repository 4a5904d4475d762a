#include "ui/desktop/desktop.h"

#include <QWidget>

// The main window has its own button here.
class TaskbarButtonWindow {};

TaskbarButton::TaskbarButton(QWidget *) {}

TaskbarButton::~TaskbarButton() = default;

// Qt ends the program with its last window.
void TaskbarButton::mainWindowClosed() {}

void desktop::showMinimizedToTaskbarButton(QWidget *mainWindow)
{
    mainWindow->showMinimized();
}
