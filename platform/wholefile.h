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
// keeps pointing at the replaced file. Refuses a folder, pipe or device. A
// failure's message names the file ("Disk full: \"stations.txt\""). The
// temporary files an earlier write of the same file left behind (the program
// killed in the middle) are removed first; one that a live writer still holds
// stays.
void ReplaceWholeFile(const QString& path, const QByteArray& bytes);

// What a file held when the program last read or wrote it, so that the next
// write can tell whether someone else (another editor, a second copy of the
// program) has changed it since.
class FileStamp {
public:
    FileStamp() = default;  // nothing known: every file passes
    static FileStamp Absent();  // the file did not exist
    static FileStamp Of(const QByteArray& bytes);
    bool Known() const { return known_; }
    // Whether writing `path` loses nothing that was not stamped: the file
    // still holds the stamped bytes, or it is missing now (nothing to lose).
    // A file that appeared since an absent stamp, or cannot be read now,
    // counts as changed.
    bool MayReplace(const QString& path) const;

private:
    bool known_ = false;
    bool exists_ = false;
    qint64 size_ = 0;
    QByteArray hash_;
};

}  // namespace platform
