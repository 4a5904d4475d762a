#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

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

}  // namespace
