#include "ui/widgets/fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <utility>
#include <vector>

#include "tests/test_util.h"

namespace {

// A family that matching hands out in place of the one asked for is a
// stand-in, not the family: fontconfig's metric aliases and its default
// family among them.
TEST(Fonts, StandInsDoNotCountAsInstalled)
{
    for (const char *name : {"MS Sans Serif", "Times New Roman", "Wingdings", "Webdings", "Symbol",
                             "No Such Family"}) {
        const QString family = QString::fromLatin1(name);
        const QString matched = QFontInfo(QFont(family)).family();
        if (matched.compare(family, Qt::CaseInsensitive) != 0) {
            EXPECT_FALSE(fonts::isInstalled(family))
                << name << " matched as " << matched.toStdString();
            EXPECT_FALSE(fonts::isInstalled(family.toUpper())) << name;
        }
    }
}

// What is known about a family is forgotten when the fonts change.
TEST(Fonts, AFamilyAddedLaterCounts)
{
    const QString file = QStringLiteral("/usr/share/wine/fonts/marlett.ttf");
    if (!QFileInfo::exists(file) || fonts::isInstalled(QStringLiteral("Marlett")))
        GTEST_SKIP() << "needs wine's Marlett, not installed";
    const int id = QFontDatabase::addApplicationFont(file);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(fonts::isInstalled(QStringLiteral("Marlett")));
    QFontDatabase::removeApplicationFont(id);
    EXPECT_FALSE(fonts::isInstalled(QStringLiteral("Marlett")));
}

// The first of `paths` that exists, read whole; a test for Windows run
// under wine finds this machine's files on drive Z:.
QByteArray readFirst(const std::vector<const char *> &paths)
{
    for (const char *path : paths) {
#ifdef _WIN32
        QFile file(QStringLiteral("Z:") + QString::fromLatin1(path));
#else
        QFile file(QString::fromLatin1(path));
#endif
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

void put16(QByteArray &bytes, quint32 value)
{
    bytes.append(char(value >> 8 & 0xff)).append(char(value & 0xff));
}

void set32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i) & 0xff);
}

// A TrueType font file whose name table is replaced by one that names
// `family` alone: the same outlines or bitmaps under another family's name.
QByteArray renamed(QByteArray font, const QString &family)
{
    const std::vector<std::pair<int, QString>> names = {
        {1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, QString(family).remove(' ')}};
    QByteArray table;
    QByteArray strings;
    put16(table, 0);
    put16(table, quint32(names.size()));
    put16(table, quint32(6 + 12 * names.size()));
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (const QChar c : text) put16(utf16, c.unicode());
        for (const quint32 field :
             {3u, 1u, 0x409u, quint32(id), quint32(utf16.size()), quint32(strings.size())})
            put16(table, field);  // Windows, Unicode, US English
        strings += utf16;
    }
    table += strings;
    while (table.size() % 4) table.append('\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4)
        sum += quint32(uchar(table[i])) << 24 | quint32(uchar(table[i + 1])) << 16 |
               quint32(uchar(table[i + 2])) << 8 | quint32(uchar(table[i + 3]));

    // The new table goes at the end, and the directory points there.
    if (font.size() < 12)
        return {};
    const int tables = uchar(font[4]) << 8 | uchar(font[5]);
    for (int i = 0; i < tables && 12 + 16 * i + 16 <= font.size(); ++i) {
        const qsizetype record = 12 + 16 * i;
        if (font.mid(record, 4) != "name")
            continue;
        while (font.size() % 4) font.append('\0');
        set32(font, record + 4, sum);
        set32(font, record + 8, quint32(font.size()));
        set32(font, record + 12, quint32(table.size()));
        return font + table;
    }
    return {};
}

const std::vector<const char *> kLiberationSans = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
const std::vector<const char *> kLiberationSerif = {
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"};
// Wine's "MS Sans Serif" as a TrueType file that holds bitmaps only.
const std::vector<const char *> kRasterSansSerif = {"/usr/share/wine/fonts/ms_sans_serif.ttf"};

// A font the test adds: a file, renamed to `family`, which must come out as
// a raster font (one that draws a few sizes only) or as a scalable one.
struct AddedFont {
    std::vector<const char *> files;
    const char *family;
    bool raster;
};

struct FamilyCase {
    const char *name;
    std::vector<AddedFont> added;
    // The families the windows take then; empty where any that draws at
    // every size will do.
    const char *window;
    const char *serif;
};
using pictoclip::test::PrintTo;

// The text cell's height of `family` at `pixels`.
int cellAt(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return QFontMetrics(font).height();
}

class WindowFamilies : public testing::TestWithParam<FamilyCase> {
protected:
    void TearDown() override
    {
        for (const int id : ids) QFontDatabase::removeApplicationFont(id);
    }

    std::vector<int> ids;
};

// The windows scale every place by the window font's cell, so that font
// must draw at every size: a raster font's cell stays at its few sizes,
// and the windows would not grow with the screen's resolution. Where the
// Windows font is a raster font, as "MS Sans Serif" is on Windows, its
// TrueType twin or a metric-compatible family stands in.
TEST_P(WindowFamilies, AreTheFirstThatDrawAtEverySize)
{
    for (const AddedFont &font : GetParam().added) {
        const QString family = QString::fromLatin1(font.family);
        // A raster family the system has already serves as it is.
        if (font.raster && fonts::isInstalled(family) && !QFontDatabase::isSmoothlyScalable(family))
            continue;
        const QByteArray file = readFirst(font.files);
        if (file.isEmpty())
            GTEST_SKIP() << "needs " << font.files.front();
        const int id = QFontDatabase::addApplicationFontFromData(renamed(file, family));
        if (id < 0 && font.raster)
            GTEST_SKIP() << "this system takes no raster font from a file";
        ASSERT_GE(id, 0) << font.family;
        ids.push_back(id);
        ASSERT_TRUE(fonts::isInstalled(family)) << font.family;
        if (QFontDatabase::isSmoothlyScalable(family) == font.raster)
            GTEST_SKIP() << "this system's fonts do not take " << font.family << " as a "
                         << (font.raster ? "raster" : "scalable") << " font";
    }

    const QString window = fonts::windowFamily();
    const QString serif = fonts::serifFamily();
    if (*GetParam().window) {
        EXPECT_EQ(window.toStdString(), GetParam().window);
    }
    if (*GetParam().serif) {
        EXPECT_EQ(serif.toStdString(), GetParam().serif);
    }
    // Drawn at twice the size, the cell is about twice as high.
    for (const QString &family : {window, serif}) {
        const int cell = cellAt(family, 13);
        EXPECT_NEAR(cellAt(family, 26), 2 * cell, 2) << family.toStdString();
        EXPECT_NEAR(cellAt(family, 21), cell * 21 / 13.0, 2) << family.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, WindowFamilies,
    testing::Values(
        FamilyCase{"AsInstalled", {}, "", ""},
        FamilyCase{"RasterMsSansSerif", {{kRasterSansSerif, "MS Sans Serif", true}}, "", ""},
        FamilyCase{"TrueTypeTwinOfMsSansSerif",
                   {{kLiberationSans, "Microsoft Sans Serif", false}},
                   "Microsoft Sans Serif",
                   ""},
        FamilyCase{"TrueTypeMsSansSerif",
                   {{kLiberationSans, "MS Sans Serif", false}},
                   "MS Sans Serif",
                   ""},
        FamilyCase{"RasterTimesNewRoman", {{kRasterSansSerif, "Times New Roman", true}}, "", ""},
        FamilyCase{"TrueTypeTimesNewRoman",
                   {{kLiberationSerif, "Times New Roman", false}},
                   "",
                   "Times New Roman"}),
    pictoclip::test::RowName());

}  // namespace
