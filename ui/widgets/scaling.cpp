#include "ui/widgets/scaling.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "ui/widgets/fonts.h"

namespace {

constexpr double kDesignDpi = 120.0;
constexpr int kDesignFontPixels = 13;
constexpr int kDesignCellHeight = 16;

// Where a line's ink ends, in logical pixels from where it is drawn: the
// last glyph's origin and the right of its outline (hinted metrics give no
// side bearings; the outline of that one glyph is cheap to build).
qreal inkEnd(const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QString last = text.right(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
    const QFontMetricsF metrics(font);
    QPainterPath outline;
    outline.addText(0, 0, font, last);
    return metrics.horizontalAdvance(text) - metrics.horizontalAdvance(last) +
           outline.boundingRect().right();
}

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
    return std::max(1, int(std::lround(double(onScreen) * ratio_)));
}

QFont Scaling::font(const QString &family, int points, bool bold) const
{
    QFont f(family);
    f.setPointSize(this->points(points));
    f.setBold(bold);
    return f;
}

// A screen pixel, and one more where a logical place may round either way.
qreal Scaling::clearance() const
{
    return (devicePixelRatio_ == std::floor(devicePixelRatio_) ? 1 : 2) / devicePixelRatio_;
}

QFont Scaling::fit(const QFont &font, const std::function<bool(const QFont &)> &fits) const
{
    if (fits(font))
        return font;
    // In whole screen pixels, as the rule counts them.
    QFont smaller = font;
    for (double size = std::ceil(font.pointSizeF() * dpi_ / 72.0) - 1; size >= 1; --size) {
        smaller.setPointSizeF(size * 72.0 / dpi_);
        if (fits(smaller))
            break;
    }
    return smaller;
}

QFont Scaling::fitLine(const QFont &font, const QString &text, int width) const
{
    const qreal room = width - clearance();
    return fit(font, [&](const QFont &f) { return inkEnd(f, text) <= room; });
}

QFont Scaling::fitCaption(const QFont &font, const QPushButton *button) const
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(QPoint(), button->size());
    option.features =
        button->autoDefault() ? QStyleOptionButton::AutoDefaultButton : QStyleOptionButton::None;
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QString text = button->text();
    const int picture = button->icon().isNull() ? 0 : button->iconSize().width();
    return fit(font, [&](const QFont &f) {
        // As QCommonStyle places them: picture and caption centred together
        // in whole pixels, 4 apart, the caption drawn 2 after the picture.
        const int label = picture + 4 + QFontMetrics(f).horizontalAdvance(text);
        const int left = contents.x() + (contents.width() - label) / 2 + picture + 2;
        return left + inkEnd(f, text) <= contents.right() + 1 - clearance() &&
               QFontMetricsF(f).height() <= contents.height();
    });
}

QFont Scaling::fitText(const QFont &font, const QTextEdit *area) const
{
    const QSizeF view = area->contentsRect().size();
    const QString text = area->toPlainText();
    return fit(font, [&](const QFont &f) {
        // Laid out as the area lays it out.
        QTextDocument document;
        document.setDefaultFont(f);
        document.setDefaultTextOption(area->document()->defaultTextOption());
        document.setDocumentMargin(area->document()->documentMargin());
        document.setPlainText(text);
        document.setTextWidth(view.width());
        qreal bottom = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            // Asked for its place, the layout lays the block out: before,
            // it has no lines.
            const QRectF place = document.documentLayout()->blockBoundingRect(block);
            if (block.layout()->lineCount() > 1)
                return false;
            if (!block.text().isEmpty())
                bottom = place.bottom();
        }
        return bottom <= view.height() - clearance();
    });
}
