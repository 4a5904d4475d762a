#include "ui/widgets/scaling.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>

#include "tests/test_util.h"
#include "ui/widgets/fonts.h"

namespace {

using pictoclip::test::PrintTo;

struct LongLineCase {
    const char *name;
    int longLine;  // which of the three lines is too long for the area
};

class FitText : public testing::TestWithParam<LongLineCase> {};

// The text area's font is made small enough that no line wraps, wherever
// the longest line stands.
TEST_P(FitText, LeavesNoLineWrapped)
{
    QStringList lines = {QStringLiteral("Short"), QStringLiteral("Not long"),
                         QStringLiteral("Brief")};
    const QString longLine = QStringLiteral("This line is long enough to wrap at first");
    lines[GetParam().longLine] = longLine;

    QWidget window;
    auto *area = new QTextEdit(&window);
    // A scroll bar would take width from the text and change where it wraps.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    area->document()->setDefaultTextOption(centred);
    area->setPlainText(lines.join('\n'));
    QFont start(fonts::serifFamily());
    start.setPointSize(14);
    area->setGeometry(0, 0, QFontMetrics(start).horizontalAdvance(longLine) * 3 / 4, 200);

    const QFont fitted = Scaling(window.screen()).fitText(start, area);
    EXPECT_LT(fitted.pointSizeF(), start.pointSizeF());
    area->setFont(fitted);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    (void)area->document()->size();  // laid out at the area's width
    // Each line of the text is a block of its own, so a second layout line in a block means it
    // wrapped.
    for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scaling, FitText,
                         testing::Values(LongLineCase{"First", 0}, LongLineCase{"Middle", 1},
                                         LongLineCase{"Last", 2}),
                         pictoclip::test::RowName());

}  // namespace
