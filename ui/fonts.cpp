#include "ui/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>

#include <optional>

namespace fonts {
namespace {

// What was found out about this process's fonts; forgotten when the font
// database changes. Each look-up of a name runs fontconfig's substitution
// in full, so each name is asked about once.
struct Known {
    QHash<QString, bool> installed;  // by the name in lower case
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

// The first installed family of `choices`, or the last one, left to the
// system's own matching.
QString firstInstalled(const QStringList &choices)
{
    for (const QString &family : choices) {
        if (isInstalled(family))
            return family;
    }
    return choices.last();
}

}  // namespace

bool isInstalled(const QString &family)
{
    const QString key = family.toLower();
    auto it = known().installed.constFind(key);
    if (it == known().installed.cend()) {
        // Looks the name up in the database's own families. fontconfig's
        // substitution of the name runs, but only a rule that puts another
        // family before the name itself would count; a stand-in that
        // matching hands out under the name (a metric alias, the default
        // family) does not.
        it = known().installed.insert(key, QFontDatabase::hasFamily(family));
    }
    return *it;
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
    if (!family)
        family = firstInstalled({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("DejaVu Sans")});
    return *family;
}

QString serifFamily()
{
    std::optional<QString> &family = known().serif;
    if (!family)
        family =
            firstInstalled({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                            QStringLiteral("DejaVu Serif")});
    return *family;
}

}  // namespace fonts
