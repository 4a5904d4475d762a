#include "ui/widgets/tile_widget.h"

#include <qdrawutil.h>
#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include "core/palette.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/qt_text.h"

TileWidget::TileWidget(const pictoclip::SymbolTile &tile, int points, QWidget *parent)
    : QWidget(parent), tile_(tile), faceColor_(palette().color(QPalette::Button))
{
    setObjectName(qt_text::fromUtf8(tile.controlName));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QString family = qt_text::fromUtf8(tile.fontFamily);
    const QString caption = qt_text::fromCaption(tile.caption);
    QFont glyphFont;
    if (fonts::isInstalled(family) && fonts::hasGlyph(family, caption.at(0).unicode())) {
        glyphFont.setFamily(family);
        shownText_ = caption;
    } else {
        // Never the substituted family, nor a symbol font without this
        // glyph: one would draw a plain letter, the other nothing.
        glyphFont.setFamilies(fonts::symbolFallbackFamilies());
        shownText_ = QString::fromUcs4(&tile.symbol, 1);
    }
    glyphFont.setPointSize(points);
    setFont(glyphFont);
}

void TileWidget::setFaceColor(const QColor &color)
{
    if (color == faceColor_)
        return;
    const bool wasSelected = isSelected();
    faceColor_ = color;
    update();
    if (wasSelected != isSelected()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
        if (isSelected())
            emit picked();
    }
}

void TileWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    // A soft bevel (its shaded side in Mid rather than Dark) around a sunken
    // border, then the face.
    QPalette soft = pal;
    soft.setColor(QPalette::Dark, pal.color(QPalette::Mid));
    qDrawShadePanel(&p, rect(), soft, false, 1);
    const QBrush face(faceColor_);
    qDrawShadePanel(&p, rect().adjusted(1, 1, -1, -1), pal, true, 1, &face);
    p.setPen(pal.color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               shownText_);
}

void TileWidget::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void TileWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}
