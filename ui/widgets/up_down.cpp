#include "ui/widgets/up_down.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

up_down::ArrowSize up_down::arrowSize(int buttonWidth, int buttonHeight)
{
    // Four tenths of the button's width, odd so that it has a middle
    // column, and a row fewer than half of it high, as a native up-down
    // control's arrows; never taller than the button leaves room for.
    int base = std::max(3, int(std::lround(buttonWidth * 0.4)));
    if (base % 2 == 0)
        --base;
    int rows = (base + 1) / 2;
    const int room = std::max(2, buttonHeight - 4);
    if (rows > room) {
        rows = room;
        base = 2 * rows - 1;
    }
    return {base, rows};
}

namespace {

// A half of the spinner: the style's button face, and an arrow drawn in the
// screen's own pixels by up_down::arrowSize(), so that both halves carry the
// same arrow, mirrored, at every resolution. (Qt's own arrows come from the
// half's label room less its frame, two pixels wide at 96 dpi.)
class ArrowButton final : public QToolButton {
public:
    ArrowButton(bool up, QWidget *parent) : QToolButton(parent), up_(up) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.features &= ~QStyleOptionToolButton::Arrow;
        option.arrowType = Qt::NoArrow;
        option.text.clear();
        option.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);

        const qreal ratio = devicePixelRatioF();
        const int width = int(std::lround(this->width() * ratio));
        const int height = int(std::lround(this->height() * ratio));
        const up_down::ArrowSize arrow = up_down::arrowSize(width, height);
        const bool pressed = option.state.testFlag(QStyle::State_Sunken);
        const int left = (width - arrow.base) / 2 + (pressed ? 1 : 0);
        const int top = (height - arrow.rows) / 2 + (pressed ? 1 : 0);
        painter.save();
        painter.scale(1 / ratio, 1 / ratio);  // the screen's own pixels
        const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                              QPalette::ButtonText);
        for (int row = 0; row < arrow.rows; ++row) {
            const int span = 2 * (up_ ? row : arrow.rows - 1 - row) + 1;
            painter.fillRect(QRect(left + (arrow.base - span) / 2, top + row, span, 1), colour);
        }
        painter.restore();
    }

private:
    bool up_;
};

}  // namespace

UpDown::UpDown(QLineEdit *buddy, QWidget *parent)
    : QWidget(parent),
      buddy_(buddy),
      up_(new ArrowButton(true, this)),
      down_(new ArrowButton(false, this))
{
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton *b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(60);
    }
    up_->setAccessibleName(tr("Larger"));
    down_->setAccessibleName(tr("Smaller"));
    connect(up_, &QToolButton::clicked, this, [this] { step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    buddy_->installEventFilter(this);
}

std::int16_t up_down::position(std::int32_t value)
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
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}
