#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace fonts {

// Whether `family` itself is installed; a substitute that fontconfig hands
// out under that name does not count.
bool isInstalled(const QString &family);

// The first installed family of `choices`, or the last one, left to the
// system's own matching.
QString firstInstalled(const QStringList &choices);

// Monochrome families that draw what the symbol fonts' glyphs stand for.
QStringList symbolFallbackFamilies();

// Where the Windows fonts are missing, metric-compatible or close families.
QString windowFamily();  // "MS Sans Serif"
QString serifFamily();   // "Times New Roman"

}  // namespace fonts
