#include "ui/desktop/desktop.h"

#include <QIcon>
#include <QWidget>

void desktop::leaveWithoutIcon(QWidget *window)
{
    // A null icon of its own, or it would show its owner's.
    window->setWindowIcon(QIcon());
}
