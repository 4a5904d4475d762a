#include "ui/no_icon.h"

#include <QIcon>
#include <QWidget>

void leaveWithoutIcon(QWidget *window)
{
    // A null icon of its own, or it would show its owner's.
    window->setWindowIcon(QIcon());
}
