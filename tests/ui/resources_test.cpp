#include <gtest/gtest.h>

#include <QImage>

#include "ui/pictures.h"

// The Windows icon is made from the XPM by resources/make_icon.py; this
// catches one changed without the other.
TEST(ProgramIcon, WindowsIconShowsTheSamePicture)
{
    const QImage xpm = pictures::programIcon().convertToFormat(QImage::Format_ARGB32);
    const QImage ico = QImage(PICTOCLIP_SOURCE_DIR "/resources/pictoclip.ico")
                           .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(xpm.isNull());
    ASSERT_FALSE(ico.isNull());
    ASSERT_EQ(ico.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb a = xpm.pixel(x, y), b = ico.pixel(x, y);
            // Transparent is transparent, whatever colour it hides.
            ASSERT_EQ(qAlpha(a), qAlpha(b)) << x << "," << y;
            if (qAlpha(a) != 0) {
                ASSERT_EQ(a, b) << x << "," << y;
            }
        }
    }
}
