#pragma once
// Conditions for the tests of refused writes.
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// Root ignores file permissions, so refused writes run as the unprivileged
// "nobody". Real and effective user both change, since access() checks the
// real one; the saved user stays root to come back.
class Unprivileged {
public:
    Unprivileged() : dropped_(geteuid() == 0 && setresuid(65534, 65534, 0) == 0) {}
    ~Unprivileged()
    {
        if (dropped_)
            setresuid(0, 0, 0);
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
    bool ok() const { return geteuid() != 0 && getuid() != 0; }

private:
    bool dropped_;
};

// Writes beyond `bytes` fail with EFBIG (instead of the SIGXFSZ signal): a
// stand-in for a full disk where no small file system can be mounted.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return set_; }

private:
    rlimit previous_{};
    void (*signal_)(int) = nullptr;
    bool set_ = false;
};
