#include "ui/widgets/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QSet>

#include <optional>

namespace fonts {
namespace {

// What was found out about this process's fonts; forgotten when the font
// database changes.
struct Known {
    std::optional<QSet<QString>> installed;  // family names in lower case
    std::optional<QString> window;
    std::optional<QString> serif;
};

Known &known()
{
    static Known k;
    static const bool watched =
        qGuiApp && QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp,
                                    [] { k = Known(); });
    Q_UNUSED(watched);
    return k;
}

// The first family of `choices` that is installed and scalable to any size,
// or the last one, left to the system's own matching.
QString firstScalable(const QStringList &choices)
{
    for (const QString &family : choices) {
        if (isInstalled(family) && QFontDatabase::isSmoothlyScalable(family))
            return family;
    }
    return choices.last();
}

}  // namespace

bool isInstalled(const QString &family)
{
    std::optional<QSet<QString>> &installed = known().installed;
    if (!installed) {
        // The database's own list of families, read once: a stand-in that
        // matching hands out under a name (a metric alias, the default
        // family) is not in it. (QFontDatabase::hasFamily() would run
        // fontconfig's whole substitution of the name at every call.)
        installed.emplace();
        for (QString name : QFontDatabase::families()) {
            // A family several foundries make is listed as "Name [Foundry]".
            if (const qsizetype bracket = name.indexOf(QLatin1String(" ["));
                bracket >= 0 && name.endsWith(QLatin1Char(']')))
                name.truncate(bracket);
            installed->insert(name.toLower());
        }
    }
    return installed->contains(family.toLower());
}

bool hasGlyph(const QString &family, char32_t code)
{
    // The raw font is the face the family resolves to, without the fallback
    // that would draw a missing glyph from another font.
    const QRawFont face = QRawFont::fromFont(QFont(family));
    return face.isValid() && face.familyName().compare(family, Qt::CaseInsensitive) == 0 &&
           face.supportsCharacter(static_cast<uint>(code));
}

QStringList symbolFallbackFamilies()
{
    // A colour-emoji font would win in fontconfig's own fallback order and
    // paint nine tiles in colour, so the families are named.
    return {QStringLiteral("Symbola"), QStringLiteral("Noto Sans Symbols2"),
            QStringLiteral("Noto Sans Symbols"), QStringLiteral("DejaVu Sans")};
}

QString windowFamily()
{
    std::optional<QString> &family = known().window;
    if (!family) {
        // "Microsoft Sans Serif" is Windows' own TrueType twin of its raster
        // "MS Sans Serif", with the same metrics.
        family =
            firstScalable({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                           QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    }
    return *family;
}

QString serifFamily()
{
    std::optional<QString> &family = known().serif;
    if (!family)
        family =
            firstScalable({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                           QStringLiteral("DejaVu Serif")});
    return *family;
}

}  // namespace fonts
