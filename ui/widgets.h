#pragma once

#include <QColor>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include <cstdint>

class QLabel;
class QToolButton;

namespace pictoclip {
struct SymbolTile;
}

// Gives the program's widgets their roles for assistive technology; called
// before a window is built, since an object keeps the role it first had.
void installAccessibleRoles();

// Sets one colour of a widget's palette.
void setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);

// A label sized to its plain text, at `at` on `parent`.
QLabel *makeLabel(const QString &name, const QString &text, const QFont &font, const QColor &color,
                  const QPoint &at, QWidget *parent);

// A black panel with a raised bevel one pixel wide.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// What a window tells assistive technology of a change that moves no
// focus, such as a picked tile: a notification, which a screen reader
// speaks wherever its focus is.
class Notice : public QObject {
    Q_OBJECT
public:
    explicit Notice(QWidget *window);

    QString text() const { return text_; }
    void tell(const QString &text);

private:
    QString text_;
};

// The face colour of the selected tile.
inline const QColor kSelectedFace(255, 0, 0);

// One palette tile: its face colour is its only state. To assistive
// technology it is a radio button, checked while its face is red, whose
// press action is a click.
class TileWidget : public QWidget {
    Q_OBJECT
public:
    // `points` is the glyph's size, already scaled for the screen.
    TileWidget(const pictoclip::SymbolTile &tile, int points, QWidget *parent);

    const pictoclip::SymbolTile &tile() const { return tile_; }
    QColor faceColor() const { return faceColor_; }
    void setFaceColor(const QColor &color);
    bool isSelected() const { return faceColor_ == kSelectedFace; }
    // What the tile draws: the caption in the tile's font where that font is
    // installed, otherwise the Unicode character its glyph stands for.
    QString shownText() const { return shownText_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const pictoclip::SymbolTile &tile_;
    QColor faceColor_;
    QString shownText_;
    bool pressed_ = false;
};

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

// What the spinner's signed 16-bit position makes of `value`: its low 16 bits.
std::int16_t spinnerPosition(std::int32_t value);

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
    QToolButton *upButton() const { return up_; }
    // The spinner bound to `field`, or none.
    static UpDown *boundTo(const QLineEdit *field);
    QToolButton *downButton() const { return down_; }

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

// A button with a picture from a two-frame bitmap (normal, disabled) whose
// bottom-left colour is transparent. Only the first frame is ever shown.
class PictureButton : public QPushButton {
    Q_OBJECT
public:
    PictureButton(const QImage &bitmap, int frameWidth, const QString &text, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A multi-line field that keeps Escape for itself, so it never closes its
// window, and lets Tab and Shift+Tab move the focus on.
class MemoEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
