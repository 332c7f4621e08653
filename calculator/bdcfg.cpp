#include "calculator/bdcfg.h"

#include "platform/cp1252.h"

#include <QFile>
#include <QFileInfo>

namespace calculator {

ConfigLines ReadConfigFile(const QString& path)
{
    ConfigLines lines;
    // A folder, FIFO or device of that name would block or never end: not a file to read.
    if (!QFileInfo(path).isFile())
        return lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (auto& line : lines) {
        if (file.atEnd())
            break;
        QByteArray bytes = file.readLine();  // up to and including LF
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            break;
        const qsizetype stop = bytes.indexOf('\r');
        if (stop >= 0)
            bytes.truncate(stop);
        else if (bytes.endsWith('\n'))
            bytes.chop(1);
        line = platform::DecodeWindows1252(bytes);
    }
    return lines;
}

}  // namespace calculator
