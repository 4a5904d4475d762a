#include "ui/fonts.h"

#include <QFontDatabase>
#include <QRawFont>

namespace fonts {
namespace {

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
    // Unlike QFont's matching, this resolves no fontconfig substitute.
    return QFontDatabase::hasFamily(family);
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
    return firstInstalled({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                           QStringLiteral("DejaVu Sans")});
}

QString serifFamily()
{
    return firstInstalled({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                           QStringLiteral("DejaVu Serif")});
}

}  // namespace fonts
