#include "ui/widgets/memo_edit.h"

#include <QKeyEvent>

MemoEdit::MemoEdit(QWidget *parent) : QTextEdit(parent)
{
    setTabChangesFocus(true);
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
