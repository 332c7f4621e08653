// The program's settings file, and that a test process never reaches the
// user's own: the test main points XDG_CONFIG_HOME at a scratch folder
// before Qt starts.
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(ProgramSettings, OneFileForTheProgramOutsideTheUsersConfig)
{
    const QString file = platform::ProgramSettings().fileName();
    EXPECT_TRUE(file.endsWith(QStringLiteral("/bdyuq/bdyuq.conf"))) << file.toStdString();
    const QString userConfig = QDir::homePath() + QStringLiteral("/.config/");
    EXPECT_FALSE(file.startsWith(userConfig)) << file.toStdString();
    EXPECT_FALSE(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation).startsWith(userConfig));

    // A value written through one handle is read through the next.
    platform::ProgramSettings().setValue(QStringLiteral("test/value"), 42);
    EXPECT_EQ(platform::ProgramSettings().value(QStringLiteral("test/value")).toInt(), 42);
    EXPECT_TRUE(QFileInfo::exists(file));
    platform::ProgramSettings().remove(QStringLiteral("test"));
}
