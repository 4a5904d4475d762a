// From what the screen shows of the two windows: every caption's ink stays
// inside its control, off the control's edge. On a real X screen the dpi
// test runs these at several resolutions.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/palette.h"
#include "tests/test_util.h"
#include "tests/ui/controls.h"
#include "ui/widgets/memo_edit.h"
#include "ui/widgets/palette_color.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/picture_button.h"
#include "ui/widgets/tile_widget.h"
#include "ui/windows/help.h"
#include "ui/windows/main.h"

namespace {

using pictoclip::test::control;
using pictoclip::test::ScopedTempDir;

// The window as the screen shows it, in the screen's own pixels.
QImage screenshot(QWidget *window)
{
    window->repaint();
    QImage image = window->screen()
                       ->grabWindow(window->winId())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.width(), std::lround(window->width() * window->devicePixelRatioF()));
    return image;
}

// A caption: the control whose text it is, and the colour role it is drawn in.
using Caption = std::pair<QWidget *, QPalette::ColorRole>;

// The window shot as shown, and with its captions drawn in a transparent
// colour: what differs is the captions' ink. Qt places controls in whole
// logical pixels, so where a screen pixel holds a fractional number of them
// no rectangle tells which screen pixels an edge covers: a third shot
// shows the edges, with the captions gone and the areas `marked` filled in
// a colour of their own where the edge itself does not show.
struct Shots {
    QImage shown;
    QImage bare;
    QImage edges;
};

Shots shoot(QWidget *window, const std::vector<Caption> &captions,
            const std::vector<Caption> &marked = {})
{
    Shots shots{screenshot(window), QImage(), QImage()};
    std::vector<std::pair<QWidget *, QPalette>> kept;
    for (const auto &[control, role] : captions) {
        kept.emplace_back(control, control->palette());
        palette_color::set(control, role, Qt::transparent);
    }
    shots.bare = screenshot(window);
    for (const auto &[control, role] : marked) {
        kept.emplace_back(control, control->palette());
        palette_color::set(control, role, Qt::magenta);
    }
    shots.edges = marked.empty() ? shots.bare : screenshot(window);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) it->first->setPalette(it->second);
    return shots;
}

// A screen pixel near a control's centre, in its window's picture.
QPoint centreOf(const QWidget *control)
{
    const qreal ratio = control->devicePixelRatioF();
    const QRectF r(QPointF(control->mapTo(control->window(), QPoint())) * ratio,
                   QSizeF(control->size()) * ratio);
    return r.center().toPoint();
}

// The nearest edge from `from` along `step`: the first pixel that differs
// from the one before it by more than a shade (a gradient's steps are
// less), or the first beyond the picture.
QPoint edgeFrom(const QImage &image, QPoint from, QPoint step)
{
    auto shade = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                         std::abs(qBlue(a) - qBlue(b))});
    };
    QPoint p = from;
    for (;;) {
        const QPoint next = p + step;
        if (!image.rect().contains(next) || shade(image.pixel(p), image.pixel(next)) > 24)
            return next;
        p = next;
    }
}

// What a caption may cover: its control's area from `from` to the edges
// around it, `clear` pixels off each edge (or, where negative, onto them).
QRect roomAround(const QImage &bare, QPoint from, int clear)
{
    const int left = edgeFrom(bare, from, {-1, 0}).x();
    const int right = edgeFrom(bare, from, {1, 0}).x();
    const int top = edgeFrom(bare, from, {0, -1}).y();
    const int bottom = edgeFrom(bare, from, {0, 1}).y();
    return QRect(QPoint(left + 1 + clear, top + 1 + clear),
                 QPoint(right - 1 - clear, bottom - 1 - clear));
}

// The screen pixels of `area` where a caption's ink is.
std::vector<QPoint> inkIn(const Shots &shots, const QRect &area)
{
    std::vector<QPoint> ink;
    const QRect r = area & shots.shown.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (shots.shown.pixel(x, y) != shots.bare.pixel(x, y))
                ink.emplace_back(x, y);
        }
    }
    return ink;
}

std::string at(const QWidget *w)
{
    const QScreen *s = w->screen();
    return " at " + std::to_string(std::lround(s->logicalDotsPerInch() * s->devicePixelRatio())) +
           " dpi";
}

// The ink near `from` (its edges and a little past them included) stays in
// the room around it, `clear` pixels off the edges.
void expectInside(const Shots &shots, const std::string &name, QPoint from, int clear,
                  const std::string &where)
{
    const QRect room = roomAround(shots.edges, from, clear);
    const std::vector<QPoint> ink =
        inkIn(shots, room.adjusted(-clear - 3, -clear - 3, clear + 3, clear + 3));
    EXPECT_FALSE(ink.empty()) << name << " draws nothing" << where;
    const auto out =
        std::find_if(ink.begin(), ink.end(), [&](QPoint p) { return !room.contains(p); });
    EXPECT_TRUE(out == ink.end()) << name << ": ink on or past its edge at " << out->x() << ","
                                  << out->y() << ", room " << room.left() << "," << room.top()
                                  << " to " << room.right() << "," << room.bottom() << where;
}

// The runs of rows of `area` that hold ink: one run per line of text.
int inkLines(const Shots &shots, const QRect &area)
{
    int lines = 0;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const bool row = !inkIn(shots, QRect(area.left(), y, area.width(), 1)).empty();
        lines += row && !inLine;
        inLine = row;
    }
    return lines;
}

class CaptionFitTest : public testing::Test {
protected:
    void show(QWidget *w)
    {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }

    ScopedTempDir dir;
    TfmMain window{dir / "pictoclip.ini"};
};

TEST_F(CaptionFitTest, MainWindowCaptionsStayInsideTheirControls)
{
    show(&window);
    std::vector<Caption> captions = {
        {control<PictureButton>(&window, "btnCopy"), QPalette::ButtonText},
        {control<QLabel>(&window, "Label1"), QPalette::WindowText},
        {control<QLabel>(&window, "Label2"), QPalette::WindowText}};
    const QList<TileWidget *> tiles =
        control<Panel>(&window, "Panel1")->findChildren<TileWidget *>();
    ASSERT_EQ(tiles.size(), qsizetype(pictoclip::kPalette.size()));
    for (TileWidget *tile : tiles) captions.emplace_back(tile, QPalette::WindowText);
    const Shots shots = shoot(&window, captions);
    const std::string where = at(&window);

    expectInside(shots, "btnCopy", centreOf(control<PictureButton>(&window, "btnCopy")), 1, where);
    // Both labels, from the panel's bevel to the size field.
    expectInside(shots, "Label1 and Label2", centreOf(control<QLabel>(&window, "Label2")), 1,
                 where);
    // A symbol is drawn to fill its tile's face: it may reach onto the
    // sunken border around it, a logical pixel wide, but not past it.
    const int border = -int(std::ceil(window.devicePixelRatioF()));
    for (TileWidget *tile : tiles)
        expectInside(shots, tile->objectName().toStdString(), centreOf(tile), border, where);
}

TEST_F(CaptionFitTest, AboutTextAndLabelsStayInside)
{
    TfmHelp help(&window);
    show(&help);
    control<PictureButton>(&help, "BitBtn1")
        ->setFocus();  // as when it opens, with no caret in the text
    std::vector<Caption> captions = {{control<MemoEdit>(&help, "Memo1"), QPalette::Text}};
    for (QLabel *label : control<Panel>(&help, "Panel1")->findChildren<QLabel *>())
        captions.emplace_back(label, QPalette::WindowText);
    // The text area's frame may not show on black: its own area does.
    const Shots shots =
        shoot(&help, captions, {{control<MemoEdit>(&help, "Memo1"), QPalette::Base}});
    const std::string where = at(&help);

    expectInside(shots, "Memo1", centreOf(control<MemoEdit>(&help, "Memo1")), 1, where);
    expectInside(shots, "Panel1's labels", centreOf(control<Panel>(&help, "Panel1")), 1, where);

    // Every line shows once: none wrapped, none below the area's edge.
    const QStringList lines =
        control<MemoEdit>(&help, "Memo1")->toPlainText().split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(
        inkLines(shots, roomAround(shots.edges, centreOf(control<MemoEdit>(&help, "Memo1")), 0)),
        lines.size())
        << "lines of Memo1" << where;
}

}  // namespace
