#include "ui/taskbar_button.h"

#include <QWidget>

// The main window has its own button here.
class TaskbarButtonWindow {};

TaskbarButton::TaskbarButton(TfmMain *) {}

TaskbarButton::~TaskbarButton() = default;

void showMinimizedToTaskbarButton(QWidget *mainWindow)
{
    mainWindow->showMinimized();
}
