#include "calculator/bdcfg.h"

#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/wholefile.h"

#include <QDir>
#include <QFileInfo>

namespace calculator {

ConfigLines ReadConfigFile(const QString& path, platform::FileStamp* stamp)
{
    ConfigLines lines;
    if (stamp)
        *stamp = {};
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        if (stamp)
            *stamp = platform::FileStamp::Absent();
        return lines;
    }
    // A folder, FIFO or device of that name is refused by the read, as an unreadable file.
    QByteArray bytes;
    try {
        bytes = platform::ReadWholeFile(path);
    } catch (const platform::FileError&) {
        return lines;
    }
    if (stamp)
        *stamp = platform::FileStamp::Of(bytes);
    qsizetype at = 0;
    for (auto& line : lines) {
        if (at >= bytes.size())
            break;
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        QByteArray text = bytes.mid(at, end - at);
        const qsizetype stop = text.indexOf('\r');
        if (stop >= 0)
            text.truncate(stop);
        line = platform::DecodeWindows1252(text);
        at = end + 1;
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
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            Refuse(QStringLiteral("Cannot save the %1: a line break cannot be stored in \"%2\".")
                       .arg(name, kConfigFileName));
        // A tab passes as a blank; any other control character is no text.
        if ((c.unicode() < 32 && c != QLatin1Char('\t')) || c.unicode() == 127)
            Refuse(QStringLiteral("Cannot save the %1: it holds the control character U+%2, which \"%3\" does "
                                  "not store.")
                       .arg(name, QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')),
                            kConfigFileName));
    }
    QByteArray bytes;
    qsizetype bad = 0;
    if (!platform::EncodeWindows1252(text, bytes, &bad))
        Refuse(QStringLiteral("Cannot save the %1: the character \"%2\" cannot be stored in \"%3\".")
                   .arg(name, CharacterAt(text, bad), kConfigFileName));
    return bytes;
}

}  // namespace

platform::FileStamp WriteConfigFile(const ConfigLines& lines, const QString& path)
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
    return platform::FileStamp::Of(content);
}

}  // namespace calculator
