#include "ui/accessibility/notice.h"

#include <QAccessible>
#include <QWidget>

Notice::Notice(QWidget *window) : QObject(window) {}

void Notice::tell(const QString &text)
{
    text_ = text;
    // Named anew, or a client would keep the name it has cached, and shown
    // anew, so that each is spoken.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
