#include "calculator/bdcfg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using calculator::ConfigLines;
using calculator::ReadConfigFile;

namespace {

ConfigLines ReadBytes(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bd.cfg"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    return ReadConfigFile(path);
}

TEST(ConfigFile, LineRules)
{
    struct Case {
        QByteArray bytes;
        ConfigLines lines;
    };
    const Case cases[] = {
        {"W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n", {"W5XYZ", "33.01", "-96.892", "EM13NA"}},
        {"W5XYZ\n33.01\n-96.892\nEM13NA", {"W5XYZ", "33.01", "-96.892", "EM13NA"}},
        {"W5XYZ\r\n33.01\r\n", {"W5XYZ", "33.01", "", ""}},
        {"", {"", "", "", ""}},
        {"\r\n\r\n\r\n\r\n", {"", "", "", ""}},
        // The text stops at the first CR; the rest of that line is not part of it.
        {"W5\rXYZ\r\n 33.1 \r\n-96\r\nem13na\r\nextra\r\n", {"W5", " 33.1 ", "-96", "em13na"}},
        {"a\r\rb\nc\n", {"a", "c", "", ""}},
        // 8-bit characters are Windows-1252.
        {"DL1\xC4\x42\xB0\r\n", {QString::fromUtf8("DL1ÄB°"), "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBytes(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST(ConfigFile, MissingOrNotAFileReadsEmpty)
{
    QTemporaryDir dir;
    const ConfigLines empty;
    EXPECT_EQ(ReadConfigFile(dir.filePath(QStringLiteral("bd.cfg"))), empty);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bd.cfg")));
    EXPECT_EQ(ReadConfigFile(dir.filePath(QStringLiteral("bd.cfg"))), empty);
}

}  // namespace
