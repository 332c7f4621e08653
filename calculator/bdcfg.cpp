#include "calculator/bdcfg.h"

#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/wholefile.h"

#include <QDir>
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

namespace {
const char* const kFieldNames[4] = {"call sign", "latitude", "longitude", "grid"};

[[noreturn]] void Refuse(const QString& message) { throw ConfigWriteError(message.toStdString()); }

// The character at `index` as the user would see it, a surrogate pair whole.
QString CharacterAt(const QString& text, qsizetype index)
{
    if (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return text.mid(index, 2);
    return text.mid(index, 1);
}

QByteArray EncodeField(const QString& text, int field)
{
    const QString name = QString::fromLatin1(kFieldNames[field]);
    for (QChar c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            Refuse(QStringLiteral("Cannot save the %1: a line break cannot be stored in \"%2\".")
                       .arg(name, kConfigFileName));
    QByteArray bytes;
    qsizetype bad = 0;
    if (!platform::EncodeWindows1252(text, bytes, &bad))
        Refuse(QStringLiteral("Cannot save the %1: the character \"%2\" cannot be stored in \"%3\".")
                   .arg(name, CharacterAt(text, bad), kConfigFileName));
    return bytes;
}

}  // namespace

void WriteConfigFile(const ConfigLines& lines, const QString& path)
{
    QByteArray content;
    for (int i = 0; i < 4; ++i)
        content += EncodeField(lines[i], i) + "\r\n";

    // Whole or not at all, and an existing file the user may not write stays as it is.
    try {
        platform::ReplaceWholeFile(path, content);
    } catch (const platform::FileError& e) {
        // The run time's input/output message: "File access denied", "Disk full", ...
        Refuse(platform::ErrorText(e));
    }
}

}  // namespace calculator
