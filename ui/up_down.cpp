/*
 * Two arrow buttons and the Up and Down keys of a line edit move one number. Clicks and keys both
 * end in step(), which starts from the field's text when that is a plain number and from position_
 * otherwise, while setPosition() takes the number as given. Both clamp to the bounds and finish in
 * writeBuddy(), which brings the field and assistive technology into line. Typing alone leaves
 * position_ as it was, so field and position can differ until the next step.
 */
#include "ui/up_down.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>

UpDown::UpDown(QLineEdit *buddy, QWidget *parent)
    : QWidget(parent), buddy_(buddy), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton *b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(60);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAccessibleName(tr("Larger"));
    down_->setAccessibleName(tr("Smaller"));
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    buddy_->installEventFilter(this);
}

// Wraps rather than clamps: 65537 gives 1 and 40000 gives -25536.
std::int16_t spinnerPosition(std::int32_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

void UpDown::setPosition(std::int16_t position)
{
    position_ = std::int16_t(std::clamp<int>(position, kMinimum, kMaximum));
    writeBuddy();
}

void UpDown::step(int delta)
{
    // As a native up-down control does, a plain number typed into the field
    // is where the step starts.
    static const QRegularExpression plainDecimal(QStringLiteral("^-?[0-9]{1,9}$"));
    int from = position_;
    if (plainDecimal.match(buddy_->text()).hasMatch())
        from = buddy_->text().toInt();
    // Clamped before the step as well as after it, so that a typed 250 steps down to 99 and not to
    // 100.
    from = std::clamp(from, kMinimum, kMaximum);
    position_ = std::int16_t(std::clamp(from + delta, kMinimum, kMaximum));
    writeBuddy();
}

UpDown *UpDown::boundTo(const QLineEdit *field)
{
    if (!field->parentWidget())
        return nullptr;
    for (UpDown *spinner : field->parentWidget()->findChildren<UpDown *>())
        if (spinner->buddy_ == field)
            return spinner;
    return nullptr;
}

void UpDown::writeBuddy()
{
    const QString text = QString::number(position_);
    if (buddy_->text() != text)
        buddy_->setText(text);
    // The field's value is the position: a screen reader speaks it.
    QAccessibleValueChangeEvent changed(buddy_, int(position_));
    QAccessible::updateAccessibility(&changed);
}

bool UpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            step(key->key() == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent *)
{
    // The lower button takes the odd pixel: a height of 21 gives 10 and 11.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}
