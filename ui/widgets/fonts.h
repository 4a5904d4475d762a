#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace fonts {

// Whether `family` itself is installed; a substitute that fontconfig hands
// out under that name does not count.
bool isInstalled(const QString &family);

// Whether the installed `family` has a glyph of its own for `code` (a
// symbol font's code below 0x100 included): a partial look-alike has only a
// few of a symbol font's glyphs.
bool hasGlyph(const QString &family, char32_t code);

// Monochrome families that draw what the symbol fonts' glyphs stand for.
QStringList symbolFallbackFamilies();

// The families the windows draw their text in: the Windows font where it is
// installed and draws at every size, else a metric-compatible or close one.
// A raster font, as "MS Sans Serif" is on Windows, has a few sizes only and
// is drawn stretched or clipped at the others, so it does not count.
QString windowFamily();  // "MS Sans Serif"
QString serifFamily();   // "Times New Roman"

}  // namespace fonts
