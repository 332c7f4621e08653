// The home-station file reader on arbitrary bytes: four lines without line
// breaks come back, and writing them and reading them again changes nothing;
// lines holding a control character are refused by the writer.
#include "calculator/bdcfg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void Check(bool ok) { if (!ok) std::abort(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In memory where the machine has it: the target writes two files per input.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/bdcfg-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/bdcfg-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("bd.cfg"));
    {
        QFile file(path);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    const calculator::ConfigLines lines = calculator::ReadConfigFile(path);
    for (const QString& line : lines)
        Check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));

    const QString again = dir.filePath(QStringLiteral("again.cfg"));
    QFile::remove(again);
    // Everything read is writable, but for control characters (other than
    // tab), which writing refuses before the file exists.
    bool control = false;
    for (const QString& line : lines)
        for (const QChar c : line)
            control = control || (c.unicode() < 32 && c != QLatin1Char('\t')) || c.unicode() == 127;
    if (control) {
        try {
            calculator::WriteConfigFile(lines, again);
            Check(false);
        } catch (const calculator::ConfigWriteError&) {
        }
        Check(!QFile::exists(again));
        return 0;
    }
    calculator::WriteConfigFile(lines, again);
    Check(calculator::ReadConfigFile(again) == lines);
    QFile written(again);
    Check(written.open(QIODevice::ReadOnly) && written.readAll().count("\r\n") == 4);
    return 0;
}
