#include "ui/desktop/desktop.h"

#include <QIcon>
#include <QWidget>

void desktop::leaveWithoutIcon(QWidget *window)
{
    // Where a window has no icon of its own, Windows draws its class's, and
    // Qt registers the program's icon with the class of every dialog that
    // asks for a system menu. A dialog that asks only for a title and a
    // close box still gets the system menu, from a class without an icon.
    window->setWindowFlags((window->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint) &
                           ~Qt::WindowSystemMenuHint);
    window->setWindowIcon(QIcon());
}
