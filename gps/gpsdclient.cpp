#include "gps/gpsdclient.h"

#include "platform/lazy/lazylib.h"

#include <gps.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace gps {

struct GpsdClient::Shared {
    std::string host;
    std::string port;
    mutable std::mutex mutex;
    std::condition_variable changed;  // a stop request, or the worker's end
    bool stop = false;
    bool finished = false;
    Sample sample;
};

namespace {

using Shared = GpsdClient::Shared;
using std::chrono::milliseconds;

// How long one wait for the daemon's next report lasts before the worker
// looks for a stop request again.
constexpr int kPollMicroseconds = 200000;
// How long the destructor waits for the worker. Stopping takes one poll
// interval; only a connection attempt stuck in the network takes longer.
constexpr milliseconds kStopWait{1000};

bool StopRequested(Shared& shared)
{
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.stop;
}

// The daemon is another program, possibly on another machine: a report is
// taken only with a mode gpsd defines and a position on the Earth.
void TakeReport(Shared& shared, const gps_data_t& data)
{
    if (!(data.set & MODE_SET))
        return;
    const int mode = data.fix.mode;
    const bool fix = mode == MODE_2D || mode == MODE_3D;
    const double latitude = data.fix.latitude;
    const double longitude = data.fix.longitude;
    const bool onEarth = (data.set & LATLON_SET) && std::isfinite(latitude) && std::isfinite(longitude) &&
                         std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
    const double speed = (data.set & SPEED_SET) && std::isfinite(data.fix.speed) && data.fix.speed >= 0
                             ? data.fix.speed
                             : std::nan("");
    const double track = (data.set & TRACK_SET) && std::isfinite(data.fix.track) && data.fix.track >= 0 &&
                                 data.fix.track <= 360
                             ? data.fix.track
                             : std::nan("");

    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.sample.mode = fix ? static_cast<FixMode>(mode) : mode == MODE_NO_FIX ? FixMode::NoFix : FixMode::Unknown;
    if (fix && onEarth) {
        ++shared.sample.fixCount;
        shared.sample.latitude = latitude;
        shared.sample.longitude = longitude;
        shared.sample.speed = speed;
        shared.sample.track = track;
        shared.sample.fixTime = std::chrono::steady_clock::now();
    }
}

// Reads reports until the daemon goes away or a stop is requested.
void ReadReports(Shared& shared, gps_data_t& data)
{
    while (!StopRequested(shared)) {
        errno = 0;
        if (!gps_waiting(&data, kPollMicroseconds)) {
            if (errno != 0 && errno != EINTR)
                return;  // the socket failed
            continue;    // nothing within the interval
        }
        if (gps_read(&data, nullptr, 0) < 0)
            return;  // closed by the daemon, or a read error
        TakeReport(shared, data);
    }
}

void SetLink(Shared& shared, Link link)
{
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.sample.link = link;
    shared.sample.mode = FixMode::Unknown;
    if (link == Link::Connected)
        ++shared.sample.connections;
}

void Connect(Shared& shared)
{
    milliseconds retry = GpsdClient::kFirstRetry;
    // The library's record is large (satellite and message tables); keep it off the stack.
    auto data = std::make_unique<gps_data_t>();
    while (!StopRequested(shared)) {
        std::memset(data.get(), 0, sizeof *data);
        if (gps_open(shared.host.c_str(), shared.port.c_str(), data.get()) == 0) {
            SetLink(shared, Link::Connected);
            if (gps_stream(data.get(), WATCH_ENABLE | WATCH_JSON, nullptr) == 0)
                ReadReports(shared, *data);
            gps_close(data.get());
            SetLink(shared, Link::NoGpsd);
            retry = GpsdClient::kFirstRetry;
        }
        std::unique_lock<std::mutex> lock(shared.mutex);
        shared.changed.wait_for(lock, retry, [&] { return shared.stop; });
        retry = std::min(retry * 2, GpsdClient::kLongestRetry);
    }
}

void Run(const std::shared_ptr<Shared>& shared)
{
    // libgps missing: no position ever comes, the status line says why
    // (naming the package); the program goes on.
    try {
        Connect(*shared);
    } catch (const platform::lazy::MissingLibrary& e) {
        SetLink(*shared, Link::NoGpsd);
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->sample.problem = e.what();
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->finished = true;
    shared->changed.notify_all();
}

}  // namespace

GpsdClient::GpsdClient(const std::string& host, const std::string& port) : shared_(std::make_shared<Shared>())
{
    shared_->host = host;
    shared_->port = port;
    shared_->sample.speed = std::nan("");
    shared_->sample.track = std::nan("");
    worker_ = std::thread(Run, shared_);
}

GpsdClient::~GpsdClient()
{
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->stop = true;
    shared_->changed.notify_all();
    const bool finished = shared_->changed.wait_for(lock, kStopWait, [this] { return shared_->finished; });
    lock.unlock();
    // A worker still inside a connection attempt (a host that does not
    // answer) is left to finish alone: it holds its own reference to the
    // shared record.
    if (finished)
        worker_.join();
    else
        worker_.detach();
}

Sample GpsdClient::Latest() const
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->sample;
}

}  // namespace gps
