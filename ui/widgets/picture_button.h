#pragma once

#include <QPushButton>

class QImage;

// A button with a picture from a two-frame bitmap (normal, disabled) whose
// bottom-left colour is transparent. Only the first frame is ever shown.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QImage &image, int frameWidth, const QString &text, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
