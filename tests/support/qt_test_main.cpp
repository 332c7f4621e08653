// Runs GoogleTest inside a QApplication on the offscreen platform, with the
// program's start-up settings (title, font substitutes). Settings go to a
// folder of this test process's own, never to the user's.
#include "app/startup.h"
#include "support/scratch_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const ScratchEnvironment environment;
    if (!environment.ok())
        return 1;
    QApplication application(argc, argv);
    app::SetUpApplication(application);
    return RUN_ALL_TESTS();
}
