#pragma once
// A connection to gpsd on a worker thread. The worker opens the daemon's
// socket, asks for JSON reports and keeps the latest one; when the daemon
// cannot be reached or goes away it tries again, waiting longer each time
// (up to a few seconds). Nothing here blocks the caller: Latest() copies a
// small record under a lock, and the destructor waits only briefly for the
// worker before leaving it to finish on its own.
//
// This is the only part of the program that sees the gpsd client library.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace gps {

enum class Link {
    NoGpsd,     // not (yet) connected, or the connection was lost
    Connected,  // the daemon answers
};

// The fix modes as gpsd reports them.
enum class FixMode { Unknown = 0, NoFix = 1, Fix2D = 2, Fix3D = 3 };

struct Sample {
    Link link = Link::NoGpsd;
    FixMode mode = FixMode::Unknown;  // of the latest report on this connection
    // The latest 2D or 3D fix seen since the client started (kept across
    // lost fixes and lost connections); fixCount is 0 until the first one.
    std::uint64_t fixCount = 0;
    double latitude = 0;
    double longitude = 0;
    double speed = 0;         // metres per second; NaN when the receiver gave none
    double track = 0;         // degrees from true north; NaN when the receiver gave none
    std::chrono::steady_clock::time_point fixTime{};  // when it arrived
    std::uint64_t connections = 0;  // successful connections so far
    // Why there never will be a connection (the client library cannot be
    // loaded, naming its package); empty otherwise.
    std::string problem;
};

class GpsdClient {
public:
    // host: a name or an address; port: a decimal number. The worker starts at once.
    GpsdClient(const std::string& host, const std::string& port);
    ~GpsdClient();
    GpsdClient(const GpsdClient&) = delete;
    GpsdClient& operator=(const GpsdClient&) = delete;

    Sample Latest() const;

    // Waits between attempts: the first retry after kFirstRetry, doubling up to kLongestRetry.
    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLongestRetry{4000};

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace gps
