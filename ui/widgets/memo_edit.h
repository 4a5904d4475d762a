#pragma once

#include <QTextEdit>

// A multi-line field that keeps Escape for itself, so it never closes its
// window, and lets Tab and Shift+Tab move the focus on.
class MemoEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
