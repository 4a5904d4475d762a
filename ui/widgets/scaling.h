#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

#include <functional>

#include "core/layout.h"

class QPushButton;
class QScreen;
class QTextEdit;

// Window geometry is designed for 120 pixels per inch, where the window
// font's text cell is 16 pixels high. On another screen the window font takes
// 13 pixels at that screen's DPI, and every place, size and own font is
// scaled by the font's real cell height over 16. The rule is applied in the
// screen's device pixels; what it gives is then handed to Qt in logical
// pixels (device pixels over the device-pixel ratio).
class Scaling {
public:
    explicit Scaling(const QScreen *screen);

    const QFont &windowFont() const { return windowFont_; }

    // A design length, in logical pixels.
    int operator()(int design) const;
    // Scales edges rather than sizes, so that adjacent controls stay adjacent.
    QRect rect(int left, int top, int width, int height) const;
    QSize size(int width, int height) const;
    QRect rect(const pictoclip::layout::Rect &design) const
    {
        return rect(design.left, design.top, design.width, design.height);
    }
    QSize size(const pictoclip::layout::Rect &design) const
    {
        return size(design.width, design.height);
    }
    // A point size designed at 120 pixels per inch, for this screen.
    int points(int designPoints) const;
    // A font of a control's own, designed at `points` at 120 pixels per inch.
    QFont font(const QString &family, int points, bool bold = false) const;

    // A caption can have less room than the design gave it: lengths scale
    // by the window font's cell, which is short for its size in Liberation
    // Sans (15 pixels at 13, where MS Sans Serif has 16), while a point size
    // rounds up twice and Qt grows pictures and frames by its own ratio.
    // These give `font` where the text fits clear of its control's edges by
    // a screen pixel, else the largest smaller size, in steps of a screen
    // pixel, at which it does.
    // One line, drawn from the left of its room `width` logical pixels wide.
    QFont fitLine(const QFont &font, const QString &text, int width) const;
    // The caption beside the picture, within the button's frame.
    QFont fitCaption(const QFont &font, const QPushButton *button) const;
    // The area's text, each line unwrapped and the last one above its bottom.
    QFont fitText(const QFont &font, const QTextEdit *area) const;

private:
    QFont fit(const QFont &font, const std::function<bool(const QFont &)> &fits) const;
    qreal clearance() const;

    QFont windowFont_;
    double ratio_ = 1.0;
    double devicePixelRatio_ = 1.0;
    double dpi_ = 120.0;
};
