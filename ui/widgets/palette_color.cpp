#include "ui/widgets/palette_color.h"

#include <QWidget>

void palette_color::set(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette pal = widget->palette();
    pal.setColor(role, color);
    widget->setPalette(pal);
}
