#include "calculator/bdcfg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using calculator::ConfigLines;
using calculator::ConfigWriteError;
using calculator::ReadConfigFile;
using calculator::WriteConfigFile;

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

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(ConfigFile, WritesFourCrLfLinesInWindows1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bd.cfg"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200, 'x'));  // longer than what replaces it
    }
    const ConfigLines lines = {QString::fromUtf8("DL1ÄB €"), " 33.1 ", "-96.892", ""};
    WriteConfigFile(lines, path);
    EXPECT_EQ(ReadAll(path), QByteArray("DL1\xC4" "B \x80\r\n 33.1 \r\n-96.892\r\n\r\n"));
    EXPECT_EQ(ReadConfigFile(path), lines);
}

TEST(ConfigFile, RefusedWritesLeaveNothingBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bd.cfg"));
    struct Case {
        ConfigLines lines;
        QString path;
        QString message;
    };
    const Case cases[] = {
        {{"W5XYZ", "33.01", "-96.892", QString::fromUtf8("EM13NA\U0001F4E1")},
         path,
         QString::fromUtf8("Cannot save the grid: the character \"\U0001F4E1\" cannot be stored in \"bd.cfg\".")},
        {{"W5XYZ", "33.01", "-96.892", "EM13NA"},
         dir.filePath(QStringLiteral("missing/bd.cfg")),
         "Invalid filename"},
    };
    for (const Case& c : cases) {
        try {
            WriteConfigFile(c.lines, c.path);
            ADD_FAILURE() << "written: " << c.message.toStdString();
        } catch (const ConfigWriteError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.message)) << e.what();
        }
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << c.message.toStdString();
    }
}

}  // namespace
