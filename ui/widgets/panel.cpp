#include "ui/widgets/panel.h"

#include <QPainter>

Panel::Panel(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void Panel::paintEvent(QPaintEvent *event)
{
    // Filled here rather than through the palette's Window role, which the
    // panel's children would inherit.
    QPainter(this).fillRect(rect(), Qt::black);
    QFrame::paintEvent(event);
}
