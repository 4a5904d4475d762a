#pragma once

#include <QWidget>

#include <cstdint>

class QLineEdit;
class QToolButton;

namespace up_down {

// The arrow a half of the spinner carries, in the screen's own pixels, for
// a half of that size: `base` pixels wide (odd), `rows` high.
struct ArrowSize {
    int base;
    int rows;
    bool operator==(const ArrowSize &) const = default;
};
ArrowSize arrowSize(int buttonWidth, int buttonHeight);

// What the spinner's signed 16-bit position makes of `value`: its low 16 bits.
std::int16_t position(std::int32_t value);

}  // namespace up_down

// A vertical up-down spinner bound to a line edit, whose text it sets to its
// position on every change. It steps from the field's number when the field
// holds a plain decimal number. By hand, since a QSpinBox owns its text: the
// field here keeps whatever the user types until the close converts it.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit *buddy, QWidget *parent);

    std::int16_t position() const { return position_; }
    // Out-of-range positions move to the nearest bound.
    void setPosition(std::int16_t position);
    void step(int delta);
    // The spinner bound to `field`, or none.
    static UpDown *boundTo(const QLineEdit *field);

    static constexpr int kMinimum = 0;
    static constexpr int kMaximum = 100;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void writeBuddy();

    QLineEdit *buddy_;
    QToolButton *up_;
    QToolButton *down_;
    std::int16_t position_ = 0;
};
