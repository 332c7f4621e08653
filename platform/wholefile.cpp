#include "platform/wholefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileError::FileError(const QString& message, int code, const QString& reason)
    : std::runtime_error(message.toStdString()), code_(code), reason_(reason)
{
}

namespace {

QString SystemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

[[noreturn]] void Fail(int code, const QString& path)
{
    throw FileError(InOutMessage(code, path), code, SystemReason(code));
}

// A name that exists but is no ordinary file.
[[noreturn]] void FailKind(const struct stat& info, const QString& path)
{
    const bool folder = S_ISDIR(info.st_mode);
    const QString what = folder ? QStringLiteral("a folder") : QStringLiteral("a device or pipe");
    throw FileError(QStringLiteral("\"%1\" is %2, not a file.").arg(path, what), 0,
                    QStringLiteral("It is %1, not a file.").arg(what));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A write's failure, naming the file the user sees it as.
[[noreturn]] void FailWrite(int code, const QString& path)
{
    throw FileError(QStringLiteral("%1: \"%2\"").arg(InOutMessage(code, path), path), code, SystemReason(code));
}

// ".<base>.XXXXXX" beside the target: the temporary name of our writes.
bool IsOurTemporary(const QByteArray& entry, const QByteArray& base)
{
    return entry.size() == base.size() + 8 && entry.startsWith('.') && entry.mid(1, base.size()) == base &&
           entry.at(base.size() + 1) == '.';
}

// Removes what a killed write of `base` left in `folder`. A writer holds a
// lock on its temporary file until it is renamed; a lock we can take belongs
// to nobody alive.
void RemoveLeftovers(const QByteArray& folder, const QByteArray& base)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!IsOurTemporary(name, base))
            continue;
        const QByteArray path = folder + '/' + name;
        Descriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
        struct stat info {};
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

QByteArray Hash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

}  // namespace

FileStamp FileStamp::Absent()
{
    FileStamp stamp;
    stamp.known_ = true;
    return stamp;
}

FileStamp FileStamp::Of(const QByteArray& bytes)
{
    FileStamp stamp;
    stamp.known_ = true;
    stamp.exists_ = true;
    stamp.size_ = bytes.size();
    stamp.hash_ = Hash(bytes);
    return stamp;
}

bool FileStamp::MayReplace(const QString& path) const
{
    if (!known_)
        return true;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    if (!exists_ || !S_ISREG(info.st_mode) || qint64(info.st_size) != size_)
        return false;
    // The same size: only the bytes tell (a time stamp can stay the same
    // through a quick rewrite, and change when nothing did).
    try {
        return Hash(ReadWholeFile(path)) == hash_;
    } catch (const FileError&) {
        return false;
    }
}

QString InOutMessage(int code, const QString& path)
{
    switch (code) {
    case ENOENT: {
        // A missing file in an existing folder, or a folder that is missing. A
        // working folder deleted under the program still answers stat(), with no links.
        const QString folder = QFileInfo(path).absolutePath();
        struct stat info {};
        const bool folderThere = ::stat(QFile::encodeName(folder).constData(), &info) == 0 &&
                                 S_ISDIR(info.st_mode) && info.st_nlink > 0;
        return folderThere ? QStringLiteral("File not found") : QStringLiteral("Invalid filename");
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return QStringLiteral("Invalid filename");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return QStringLiteral("File access denied");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Disk full");
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

QByteArray ReadWholeFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that opening a pipe cannot hang before its kind is known.
    Descriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        Fail(errno, path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        Fail(errno, path);
    if (!S_ISREG(info.st_mode))
        FailKind(info, path);

    // Read straight into the buffer; the file may still grow while we read.
    QByteArray bytes;
    qsizetype size = 0;
    bytes.resize(qsizetype(info.st_size) + 1);
    for (;;) {
        if (bytes.size() - size < 4096)
            bytes.resize(bytes.size() + std::max<qsizetype>(bytes.size(), 1 << 16));
        const ssize_t got = ::read(fd.get(), bytes.data() + size, std::size_t(bytes.size() - size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno, path);
        }
        if (got == 0)
            break;
        size += got;
    }
    bytes.resize(size);
    return bytes;
}

void ReplaceWholeFile(const QString& path, const QByteArray& bytes)
{
    QByteArray target = QFile::encodeName(path);
    struct stat info {};
    const bool exists = ::stat(target.constData(), &info) == 0;
    if (!exists && errno != ENOENT)
        FailWrite(errno, path);
    if (exists) {
        if (!S_ISREG(info.st_mode))
            FailKind(info, path);
        // Replace what a link points at, not the link.
        if (char* real = ::realpath(target.constData(), nullptr)) {
            target = real;
            std::free(real);
        }
        // A file the user may not write stays as it is, even in a folder that
        // would let us rename over it.
        Descriptor probe(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (probe.get() < 0)
            FailWrite(errno, path);
    }

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
    QByteArray temp = folder + "/." + base + ".XXXXXX";
    RemoveLeftovers(folder, base);
    Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        FailWrite(errno, path);
    // Held until the file is renamed or removed: tells a later write that this one is alive.
    ::flock(fd.get(), LOCK_EX | LOCK_NB);

    auto failAfterCreate = [&](int code) {
        ::unlink(temp.constData());
        FailWrite(code, path);
    };

    if (exists) {
        ::fchmod(fd.get(), info.st_mode & 07777);
        if (::fchown(fd.get(), info.st_uid, info.st_gid) != 0) {
            // Only the owner's own processes and root can give a file away; keep ours.
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd.get(), 0666 & ~mask);
    }

    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd.get(), data, std::size_t(std::min<qsizetype>(left, 1 << 30)));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            failAfterCreate(errno);
        }
        data += done;
        left -= done;
    }
    // On disk before it takes the old file's place, so a crash leaves one or the other.
    if (::fsync(fd.get()) != 0)
        failAfterCreate(errno);
    // Renamed while still open and locked, so that no other write takes it for a leftover.
    if (::rename(temp.constData(), target.constData()) != 0)
        failAfterCreate(errno);

    Descriptor dir(::open(folder.constData(), O_RDONLY | O_CLOEXEC | O_DIRECTORY));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

}  // namespace platform
