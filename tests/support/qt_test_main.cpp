// Runs GoogleTest inside a QApplication on the offscreen platform, with the
// program's start-up settings (title, font substitutes).
#include "app/startup.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    app::SetUpApplication(application);
    return RUN_ALL_TESTS();
}
