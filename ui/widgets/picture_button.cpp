#include "ui/widgets/picture_button.h"

#include <QBitmap>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>

PictureButton::PictureButton(const QImage &image, int frameWidth, const QString &text,
                             QWidget *parent)
    : QPushButton(text, parent)
{
    QPixmap frame = QPixmap::fromImage(image.copy(0, 0, frameWidth, image.height()));
    // The bitmap's bottom-left pixel names its transparent colour.
    frame.setMask(frame.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
    setIcon(QIcon(frame));
    setIconSize(frame.size());
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // Return and keypad Enter click as Space does, in any window: Qt does so
    // only for a dialog's buttons.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}
