// The worker on a thread of its own, as the window runs it, against Hamlib's
// dummy rotator in this process and against rotctld.
#include "rotator/worker.h"
#include "rotctld.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using rotator::Worker;

namespace {

constexpr double kTolerance = 0.5;  // degrees; the dummy lands on the target

// What the worker reported, received on this thread as the window receives it.
struct Recorder : QObject {
    explicit Recorder(Worker* worker)
    {
        connect(worker, &Worker::Models, this, [this](const QList<rotator::ModelInfo>& m) { models.append(m); });
        connect(worker, &Worker::Opened, this, [this](const QString&, const rotator::RotatorRange& range) {
            opened.append(range);
        });
        connect(worker, &Worker::Stopped, this, [this] { ++stopped; });
        connect(worker, &Worker::Parked, this, [this] { ++parked; });
        connect(worker, &Worker::Closed, this, [this](const QString& reason) { closed.append(reason); });
        connect(worker, &Worker::Position, this, [this](double p, double e) {
            positions.append(p);
            elevations.append(e);
        });
        connect(worker, &Worker::Failed, this, [this](const QString& text) { failed.append(text); });
    }
    QList<QList<rotator::ModelInfo>> models;
    QList<rotator::RotatorRange> opened;
    int stopped = 0;
    int parked = 0;
    QList<double> elevations;
    QStringList closed;
    QList<double> positions;
    QStringList failed;
};

// Runs the event loop until `done` holds or the time is up.
template <class F>
bool WaitUntil(F done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        worker_ = new Worker;
        worker_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
        thread_.start();
        record = std::make_unique<Recorder>(worker_);
        Run([](Worker& w) { w.SetPollInterval(100); });
    }
    void TearDown() override
    {
        thread_.quit();
        ASSERT_TRUE(thread_.wait(10000)) << "the worker's thread does not end";
    }

    template <class F>
    void Run(F request)
    {
        Worker* worker = worker_;
        QMetaObject::invokeMethod(worker, [worker, request] { request(*worker); }, Qt::QueuedConnection);
    }

    // Opens a model and keeps the limits it reported.
    void Open(const rotator::Setup& setup)
    {
        Run([setup](Worker& w) { w.Open(setup); });
        ASSERT_TRUE(WaitUntil([this] { return !record->opened.isEmpty() || !record->closed.isEmpty(); }, 10000));
        ASSERT_FALSE(record->opened.isEmpty()) << record->closed.value(0).toStdString();
        minimum = record->opened[0].azimuth.min;
        maximum = record->opened[0].azimuth.max;
    }

    // Takes readings until one is within the tolerance of `target` or the
    // time is up; returns the last one.
    double WaitFor(double target, int milliseconds)
    {
        record->positions.clear();
        double last = NAN;
        WaitUntil(
            [&] {
                if (!record->positions.isEmpty())
                    last = record->positions.last();
                return std::fabs(last - target) <= kTolerance;
            },
            milliseconds);
        return last;
    }

    QThread thread_;
    Worker* worker_ = nullptr;
    std::unique_ptr<Recorder> record;
    double minimum = 0;
    double maximum = 0;
};

}  // namespace

TEST_F(WorkerTest, ListsHamlibsModelsByMakerAndName)
{
    Run([](Worker& w) { w.ListModels(); });
    ASSERT_TRUE(WaitUntil([this] { return !record->models.isEmpty(); }, 10000));
    const QList<rotator::ModelInfo> list = record->models[0];
    ASSERT_GT(list.size(), 10);
    bool dummy = false;
    bool network = false;
    for (const rotator::ModelInfo& model : list) {
        EXPECT_FALSE(model.name.isEmpty()) << model.model;
        if (model.model == rotator::kDummyModel)
            dummy = model.maker == QLatin1String("Hamlib") && !model.serial && !model.network;
        if (model.model == rotator::kNetworkModel)
            network = model.network && !model.serial;
    }
    EXPECT_TRUE(dummy);
    EXPECT_TRUE(network);
}

TEST_F(WorkerTest, DummyTurnsReadsBackAndStops)
{
    Open({rotator::kDummyModel, {}, 0});
    EXPECT_LT(minimum, 0);
    EXPECT_GT(maximum, 360);

    Run([](Worker& w) { w.Turn(8.0); });
    EXPECT_NEAR(WaitFor(8.0, 10000), 8.0, kTolerance);

    // A long turn stopped on its way stays where it stopped.
    Run([](Worker& w) { w.Turn(200.0); });
    QTest::qWait(600);
    Run([](Worker& w) { w.Stop(); });
    ASSERT_TRUE(WaitUntil([this] { return record->stopped == 1; }, 5000));
    QTest::qWait(300);
    const double stopped = WaitFor(1e9, 400);
    const double later = WaitFor(1e9, 800);
    EXPECT_GT(stopped, 8.0 + kTolerance);
    EXPECT_LT(stopped, 100.0);
    EXPECT_NEAR(later, stopped, 0.01);
    EXPECT_EQ(record->stopped, 1);
    EXPECT_TRUE(record->failed.isEmpty()) << record->failed.join(QLatin1Char('|')).toStdString();
}

TEST_F(WorkerTest, PositionOutsideTheLimitsIsNotSent)
{
    Open({rotator::kDummyModel, {}, 0});
    const double beyond = maximum + 10;
    Run([beyond](Worker& w) { w.Turn(beyond); });
    ASSERT_TRUE(WaitUntil([this] { return !record->failed.isEmpty(); }, 5000));
    EXPECT_TRUE(record->failed[0].contains(QLatin1String("outside the rotator's range")))
        << record->failed[0].toStdString();
    // Not sent: the dummy has not started to move.
    EXPECT_NEAR(WaitFor(1e9, 1200), 0.0, 0.01);
}

TEST_F(WorkerTest, FailuresComeBackAsTexts)
{
    struct Case {
        const char* name;
        rotator::Setup setup;
        const char* expected;
    };
    // A port nothing listens on: the one a closed rotctld left.
    int closedPort = 0;
    {
        Rotctld server;
        if (server.Started())
            closedPort = server.Port();
    }
    const Case cases[] = {
        {"unknown model", {987654, {}, 0}, "Hamlib has no rotator model 987654."},
        {"no rotctld", {rotator::kNetworkModel, QStringLiteral("127.0.0.1:%1").arg(closedPort), 0},
         "Cannot connect to the rotator on 127.0.0.1:"},
    };
    for (const Case& c : cases) {
        if (c.setup.model == rotator::kNetworkModel && closedPort == 0)
            continue;
        record->closed.clear();
        const rotator::Setup setup = c.setup;
        Run([setup](Worker& w) { w.Open(setup); });
        ASSERT_TRUE(WaitUntil([this] { return !record->closed.isEmpty(); }, 10000)) << c.name;
        EXPECT_TRUE(record->closed[0].startsWith(QLatin1String(c.expected)))
            << c.name << ": " << record->closed[0].toStdString();
    }
    EXPECT_TRUE(record->opened.isEmpty());
    Run([](Worker& w) { w.Turn(10); });
    ASSERT_TRUE(WaitUntil([this] { return !record->failed.isEmpty(); }, 5000));
    EXPECT_EQ(record->failed[0], QStringLiteral("No rotator is connected: the antenna was not turned."));
}

TEST_F(WorkerTest, RotctldThroughTheNetworkModel)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    Rotctld server({QStringLiteral("-C"), QStringLiteral("min_az=0,max_az=180")});
    ASSERT_TRUE(server.Started()) << server.Error().toStdString();
    Open({rotator::kNetworkModel, server.Address(), 0});
    // The limits are rotctld's own.
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 180);
    Run([](Worker& w) { w.Turn(6.5); });
    EXPECT_NEAR(WaitFor(6.5, 10000), 6.5, kTolerance);

    // A dead rotctld closes the rotator with its reason, within a few seconds.
    server.Kill();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitUntil([this] { return !record->closed.isEmpty(); }, 8000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(record->closed[0].startsWith(QLatin1String("Lost the rotator"))) << record->closed[0].toStdString();
}

// The range each rotctld was configured with arrives at connect, elevation
// included; azimuth and elevation outside it are refused, and a rotator
// without elevation is sent 0 whatever was asked.
TEST_F(WorkerTest, RotctldsOwnRangeAndElevation)
{
    if (!Rotctld::Installed())
        GTEST_SKIP() << "rotctld is not installed (libhamlib-utils)";
    struct Case {
        const char* conf;
        double minAz, maxAz, minEl, maxEl;
    };
    const Case cases[] = {
        {"min_az=0,max_az=360,min_el=0,max_el=0", 0, 360, 0, 0},
        {"min_az=-180,max_az=180,min_el=0,max_el=90", -180, 180, 0, 90},
        {"min_az=0,max_az=450,min_el=0,max_el=180", 0, 450, 0, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        Rotctld server({QStringLiteral("-C"), QString::fromLatin1(c.conf)});
        ASSERT_TRUE(server.Started()) << server.Error().toStdString();
        record->opened.clear();
        record->closed.clear();
        record->failed.clear();
        Open({rotator::kNetworkModel, server.Address(), 0});
        const rotator::RotatorRange range = record->opened[0];
        EXPECT_EQ(range.azimuth.min, c.minAz);
        EXPECT_EQ(range.azimuth.max, c.maxAz);
        EXPECT_EQ(range.elevation.min, c.minEl);
        EXPECT_EQ(range.elevation.max, c.maxEl);

        const double beyond = c.maxAz + 5;
        Run([beyond](Worker& w) { w.Turn(beyond, 0); });
        ASSERT_TRUE(WaitUntil([this] { return !record->failed.isEmpty(); }, 5000));
        EXPECT_TRUE(record->failed[0].contains(QLatin1String("outside the rotator's range")));
        if (range.HasElevation()) {
            const double high = c.maxEl + 1;
            Run([high](Worker& w) { w.Turn(10, high); });
            ASSERT_TRUE(WaitUntil([this] { return record->failed.size() >= 2; }, 5000));
            EXPECT_TRUE(record->failed[1].startsWith(QLatin1String("Elevation "))) << record->failed[1].toStdString();
            Run([](Worker& w) { w.Turn(3, 4); });
        } else {
            Run([](Worker& w) { w.Turn(3, 4); });  // the 4 is not sent
        }
        EXPECT_NEAR(WaitFor(3, 10000), 3, kTolerance);
        record->elevations.clear();
        ASSERT_TRUE(WaitUntil([this] { return !record->elevations.isEmpty(); }, 3000));
        QTRY_VERIFY_WITH_TIMEOUT(std::fabs(record->elevations.last() - (range.HasElevation() ? 4 : 0)) < kTolerance,
                                 10000);

        // rotctld's own park: the dummy's is 0 azimuth.
        Run([](Worker& w) { w.Park(); });
        ASSERT_TRUE(WaitUntil([this] { return record->parked == 1; }, 5000));
        record->parked = 0;
        EXPECT_NEAR(WaitFor(0, 10000), 0, kTolerance);
        Run([](Worker& w) { w.Close(); });
        ASSERT_TRUE(WaitUntil([this] { return !record->closed.isEmpty(); }, 5000));
    }
}
