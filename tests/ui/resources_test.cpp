#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <vector>

#include "ui/widgets/pictures.h"

namespace {

// The Windows icon's images, in the order it holds them.
std::vector<QImage> windowsIconImages()
{
    QImageReader reader(PICTOCLIP_SOURCE_DIR "/resources/pictoclip.ico");
    std::vector<QImage> images;
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i)
        images.push_back(reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return images;
}

// The average colour and cover of each of the picture's 8 x 8 cells.
std::vector<QRgb> cells(const QImage &image)
{
    const QImage small = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             .scaled(8, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<QRgb> out;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) out.push_back(small.pixel(x, y));
    return out;
}

}  // namespace

// The Windows icon is made from the XPM by resources/make_icon.py; this
// catches one changed without the other. Its 32 x 32 image is the picture
// itself.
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

// The larger views and resolutions get renderings of the same picture: the
// whole multiple 256 pixel for pixel, the others alike cell by cell.
TEST(ProgramIcon, WindowsIconHoldsEverySizeOfThePicture)
{
    const QImage xpm = pictures::programIcon().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::vector<QImage> images = windowsIconImages();
    std::vector<int> sizes;
    for (const QImage &image : images) {
        EXPECT_EQ(image.width(), image.height());
        sizes.push_back(image.width());
    }
    EXPECT_EQ(sizes, (std::vector<int>{32, 16, 24, 48, 256}));

    const std::vector<QRgb> picture = cells(xpm);
    for (const QImage &image : images) {
        SCOPED_TRACE(image.width());
        const std::vector<QRgb> seen = cells(image);
        for (std::size_t i = 0; i < picture.size(); ++i) {
            using Channel = int (*)(QRgb);
            for (const Channel channel :
                 {Channel(qRed), Channel(qGreen), Channel(qBlue), Channel(qAlpha)})
                EXPECT_NEAR(channel(seen[i]), channel(picture[i]), 24) << "cell " << i;
        }
        if (image.width() % xpm.width() == 0) {
            const int k = image.width() / xpm.width();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_EQ(image.pixel(x, y), xpm.pixel(x / k, y / k)) << x << "," << y;
        }
    }
}
