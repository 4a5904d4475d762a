#pragma once

#include <QLineEdit>
#include <QRect>

// The size field: selects all of its text whenever it gains the focus other
// than by a mouse click. To assistive technology it is a spin button whose
// value is its spinner's position.
class SizeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SizeEdit(QWidget *parent);

    // Where the character at `offset` is shown, on the screen; empty
    // outside the text.
    QRect characterRect(int offset) const;

protected:
    void focusInEvent(QFocusEvent *event) override;
};
