#pragma once
// Whole-file reads and writes with the run time's input/output messages.
// A write replaces the file as a whole or not at all: the bytes go to a
// temporary file in the same folder, which is then renamed over the old one,
// so a failure at any point leaves the old file as it was.
#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace platform {

// A failed read or write. what() is the message the user sees ("File not
// found", "File access denied", ...); code() is the system's error number, or
// 0 when the name is not an ordinary file, and reason() says why in words.
class FileError : public std::runtime_error {
public:
    FileError(const QString& message, int code, const QString& reason);
    int code() const { return code_; }
    const QString& reason() const { return reason_; }

private:
    int code_;
    QString reason_;
};

// The run time's message for a system error number met on `path`.
QString InOutMessage(int code, const QString& path);

// The bytes of an ordinary file. A folder, pipe or device is refused before
// anything is read (reading one could block or never end).
QByteArray ReadWholeFile(const QString& path);

// Replaces the file with `bytes`, keeping its permissions; a symbolic link
// keeps pointing at the replaced file. Refuses a folder, pipe or device.
void ReplaceWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace platform
