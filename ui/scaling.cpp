#include "ui/scaling.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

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
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    windowFont_ = QFont(fonts::windowFamily());
    windowFont_.setPixelSize(int(std::lround(kDesignFontPixels * dpi / kDesignDpi)));
    const int cell = QFontMetrics(windowFont_).height();
    if (cell != kDesignCellHeight)
        ratio_ = double(cell) / kDesignCellHeight;
}

int Scaling::operator()(int design) const
{
    return int(std::lround(design * ratio_));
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

QFont Scaling::font(const QString &family, int points, bool bold) const
{
    QFont f(family);
    f.setPointSize(std::max(1, (*this)(points)));
    f.setBold(bold);
    return f;
}
