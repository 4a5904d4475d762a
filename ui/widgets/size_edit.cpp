#include "ui/widgets/size_edit.h"

#include <QFocusEvent>
#include <QFontMetrics>

#include <limits>

SizeEdit::SizeEdit(QWidget *parent) : QLineEdit(parent)
{
    // No length limit; QLineEdit stops at 32767 characters by default.
    setMaxLength(std::numeric_limits<int>::max());
}

QRect SizeEdit::characterRect(int offset) const
{
    const QString shown = displayText();
    if (offset < 0 || offset >= shown.size())
        return QRect();
    // Measured from the caret, which is where Qt has scrolled the text to.
    const QFontMetrics metrics(font());
    const QRect caret = cursorRect();
    const int from = cursorPosition();
    const int x = caret.center().x() +
                  (offset >= from ? metrics.horizontalAdvance(shown.mid(from, offset - from))
                                  : -metrics.horizontalAdvance(shown.mid(offset, from - offset)));
    const QRect shownAt(x, caret.top(), metrics.horizontalAdvance(shown.at(offset)),
                        caret.height());
    return QRect(mapToGlobal(shownAt.topLeft()), shownAt.size());
}

void SizeEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason)
        selectAll();
}
