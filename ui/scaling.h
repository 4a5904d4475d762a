#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QScreen;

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
    // A point size designed at 120 pixels per inch, for this screen.
    int points(int designPoints) const;
    // A font of a control's own, designed at `points` at 120 pixels per inch.
    QFont font(const QString &family, int points, bool bold = false) const;

private:
    QFont windowFont_;
    double ratio_ = 1.0;
    double devicePixelRatio_ = 1.0;
    double dpi_ = 120.0;
};
