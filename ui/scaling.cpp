#include "ui/scaling.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "ui/fonts.h"

namespace {

constexpr double kDesignDpi = 120.0;
constexpr int kDesignFontPixels = 13;
constexpr int kDesignCellHeight = 16;

}  // namespace

Scaling::Scaling(const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Qt reports a logical 96 dpi on a high-DPI screen and scales by the
    // device-pixel ratio; their product is the screen's own resolution.
    devicePixelRatio_ = screen ? screen->devicePixelRatio() : 1.0;
    const double logicalDpi = screen ? screen->logicalDotsPerInch() : 96.0;
    dpi_ = logicalDpi * devicePixelRatio_;
    const int fontPixels = int(std::lround(kDesignFontPixels * dpi_ / kDesignDpi));

    // A font of `fontPixels` pixels, measured as such: the cell in device pixels.
    QFont measured(fonts::windowFamily());
    measured.setPixelSize(fontPixels);
    const int cell = QFontMetrics(measured).height();
    if (cell != kDesignCellHeight)
        ratio_ = double(cell) / kDesignCellHeight;

    // The same font in logical pixels, which need not be whole.
    windowFont_ = QFont(fonts::windowFamily());
    windowFont_.setPointSizeF(fontPixels / devicePixelRatio_ * 72.0 / logicalDpi);
}

int Scaling::operator()(int design) const
{
    const double device = double(std::lround(design * ratio_));
    return int(std::lround(device / devicePixelRatio_));
}

QRect Scaling::rect(int left, int top, int width, int height) const
{
    const int l = (*this)(left);
    const int t = (*this)(top);
    return QRect(l, t, (*this)(left + width) - l, (*this)(top + height) - t);
}

QSize Scaling::size(int width, int height) const
{
    return QSize((*this)(width), (*this)(height));
}

int Scaling::points(int designPoints) const
{
    // A design font is a pixel height at 120 dpi. Its point size on this
    // screen is that of the same pixel height here, and then it scales by the
    // ratio, as every length does.
    const long onScreen = std::lround(designPoints * kDesignDpi / dpi_);
    return std::max(1, int(std::lround(onScreen * ratio_)));
}

QFont Scaling::font(const QString &family, int points, bool bold) const
{
    QFont f(family);
    f.setPointSize(this->points(points));
    f.setBold(bold);
    return f;
}
