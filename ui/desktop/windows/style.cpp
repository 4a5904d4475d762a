#include "ui/desktop/desktop.h"

#include <QApplication>
#include <QStyleFactory>

void desktop::chooseStyle()
{
    if (QStyle *style = QStyleFactory::create(QStringLiteral("windowsvista")))
        QApplication::setStyle(style);
}
