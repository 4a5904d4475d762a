#include "ui/widgets/label.h"

#include <QLabel>

#include "ui/widgets/palette_color.h"

QLabel *label::make(const QString &name, const QString &text, const QFont &font,
                    const QColor &color, const QPoint &at, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    palette_color::set(label, QPalette::WindowText, color);
    label->move(at);
    label->adjustSize();
    return label;
}
