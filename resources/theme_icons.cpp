// Writes the program icon in the hicolor theme's sizes, from the one 32 x 32
// picture: whole multiples keep its pixels sharp, other sizes are smoothed.
// usage: theme_icons ICON.xpm OUTPUT_FOLDER
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ICON.xpm OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const bool sharp = size % icon.width() == 0;
        // The icon is square, so its width decides both sides.
        const QImage scaled =
            icon.convertToFormat(QImage::Format_ARGB32)
                .scaledToWidth(size, sharp ? Qt::FastTransformation : Qt::SmoothTransformation);
        const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(size);
        if (!out.mkpath(folder) || !scaled.save(out.filePath(folder + "/pictoclip.png"))) {
            std::fprintf(stderr, "cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
