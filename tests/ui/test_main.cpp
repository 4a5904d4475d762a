#include <QApplication>

#include <gtest/gtest.h>

#include "ui/accessibility/accessible_roles.h"

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    accessible_roles::install();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
