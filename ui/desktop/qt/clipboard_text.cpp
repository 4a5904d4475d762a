#include "ui/desktop/desktop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <stdexcept>

void desktop::setClipboardText(const QString &text, QWidget *)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    // Where the platform tracks ownership, not owning it right after setting
    // means another program holds it.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !clipboard->ownsClipboard())
        throw std::runtime_error("Cannot open clipboard");
}
