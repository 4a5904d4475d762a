#include "ui/desktop/desktop.h"

#include <QApplication>
#include <QStyleFactory>

void chooseStyle()
{
    if (QStyle *style = QStyleFactory::create(QStringLiteral("windowsvista")))
        QApplication::setStyle(style);
}
