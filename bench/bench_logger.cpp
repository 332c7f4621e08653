// Following a logger, on the real windows (offscreen platform) with the
// datagrams sent over loopback:
//  - BM_DatagramToShownResult: a WSJT-X Status with a new DX grid, from the
//    send to the azimuth shown in the calculator (median of 1,000 datagrams,
//    the grid alternating so that every one is calculated);
//  - BM_IndexAfterLoad400k, BM_LookupCall400k, BM_MergeNewContact400k,
//    BM_MergeKnownContact400k: a call looked up and a logged contact merged
//    through the logger host with a station table of 400,000 rows, beside
//    BM_MergeWholeTable400k, the whole-table append;
//  - BM_Garbage10kPerSecond: a second thread sends 10,000 malformed datagrams
//    a second for 3 s while the calculator is asked to calculate every 50 ms
//    and a WSJT-X Status with a new grid comes every 100 ms; reported: the
//    process's CPU time (the sender's own taken out), how late the
//    calculations ran (median and worst), how many datagrams were sent,
//    counted as malformed and dropped by the kernel for the program's socket
//    (its receive buffer full), and how many Statuses were followed.
#include "app/startup.h"
#include "bench/stationgen.h"
#include "calculator/loggerhost.h"
#include "calculator/yuqbd2.h"
#include "logger/follower.h"
#include "logger/wsjtxmessage.h"
#include "logger/xmlmessage.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "stations/gssheet.h"
#include "stations/logtable.h"
#include "stations/stationfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

quint16 port = 0;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Datagrams the kernel dropped for the loopback UDP socket on `port`
// because its receive buffer was full: the "drops" column of /proc/net/udp.
double SocketDrops(quint16 localPort)
{
    QFile udp(QStringLiteral("/proc/net/udp"));
    if (!udp.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = "0100007F:" + QByteArray::number(localPort, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : udp.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 12 && fields[1] == local)
            return fields.last().toDouble();
    }
    return -1;
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_DatagramToShownResult(benchmark::State& state)
{
    QUdpSocket sender;
    const QByteArray grids[2] = {
        logger::WsjtxStatus(QStringLiteral("WSJT-X"), QStringLiteral("W5ABC"), QStringLiteral("EM15FL")),
        logger::WsjtxStatus(QStringLiteral("WSJT-X"), QStringLiteral("W5ABD"), QStringLiteral("EM15FK"))};
    const QString shown[2] = {QStringLiteral("347.5°"), QString()};
    std::vector<double> microseconds;
    int n = 0;
    for (auto _ : state) {
        const int i = n++ % 2;
        const QString before = Form1->Label1->text();
        QElapsedTimer clock;
        clock.start();
        sender.writeDatagram(grids[i], QHostAddress::LocalHost, port);
        while (Form1->Label1->text() == before && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double us = double(clock.nsecsElapsed()) / 1000.0;
        state.SetIterationTime(us / 1e6);
        microseconds.push_back(us);
        if (!shown[i].isEmpty() && Form1->Label1->text() != shown[i]) {
            state.SkipWithError("the result shown is not EM13NA to EM15FL");
            break;
        }
    }
    state.counters["median_us"] = Median(microseconds);
}
BENCHMARK(BM_DatagramToShownResult)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The readers alone: a garbage datagram, a Status, and the largest XML
// datagram the readers take, nested to the brim.
void BM_ParseWsjtxGarbage(benchmark::State& state)
{
    QByteArray garbage(200, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char(i * 37 + 11);
    for (auto _ : state)
        benchmark::DoNotOptimize(logger::ParseWsjtx(garbage));
}
BENCHMARK(BM_ParseWsjtxGarbage);

void BM_ParseWsjtxStatus(benchmark::State& state)
{
    const QByteArray status = logger::WsjtxStatus(QStringLiteral("WSJT-X"), QStringLiteral("W5ABC"), QStringLiteral("EM15FL"));
    for (auto _ : state)
        benchmark::DoNotOptimize(logger::ParseWsjtx(status));
}
BENCHMARK(BM_ParseWsjtxStatus);

void BM_ParseXmlNested64KiB(benchmark::State& state)
{
    QByteArray nested = "<lookupinfo><call>W5ABC</call>";
    while (nested.size() + 3 <= logger::kMaxDatagram)
        nested += "<a>";
    for (auto _ : state)
        benchmark::DoNotOptimize(logger::ParseXml(nested));
}
BENCHMARK(BM_ParseXmlNested64KiB);

void BM_Garbage10kPerSecond(benchmark::State& state)
{
    for (auto _ : state) {
        const qint64 before = Form1->Logger().Follower().Malformed();
        const double dropsBefore = SocketDrops(port);
        std::atomic<bool> stop{false};
        std::atomic<long> sent{0};
        double senderCpu = 0;
        // Plain sockets on a thread of its own: the sender must not share the
        // event loop it measures; its own CPU time is taken out of the process's.
        std::thread sender([&] {
            const double cpu0 = CpuSeconds(RUSAGE_THREAD);
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            char garbage[200];
            for (std::size_t i = 0; i < sizeof garbage; ++i)
                garbage[i] = char(i * 37 + 11);
            auto next = std::chrono::steady_clock::now();
            while (!stop) {
                for (int k = 0; k < 10; ++k, sent++) {  // 10 per 1 ms: 10,000 a second
                    garbage[0] = char(sent & 0xff);
                    ::sendto(fd, garbage, 20 + std::size_t(sent % 180), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                }
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
            ::close(fd);
            senderCpu = CpuSeconds(RUSAGE_THREAD) - cpu0;
        });
        // The user's side: a calculation asked for every 50 ms; how late does
        // it run? And WSJT-X's side: a Status with a new grid every 100 ms
        // among the garbage; how many are followed?
        std::vector<double> lateMs;
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = CpuSeconds(RUSAGE_SELF);
        QTimer ask;
        ask.setInterval(50);
        QElapsedTimer due;
        due.start();
        QObject::connect(&ask, &QTimer::timeout, [&] {
            lateMs.push_back(double(due.nsecsElapsed()) / 1e6 - 50.0);
            Form1->Edit5->setText(QStringLiteral("EM13NA"));
            Form1->Button7Click();
            due.restart();
        });
        QUdpSocket wsjtx;
        int statuses = 0, followed = 0;
        QString expected;
        QTimer status;
        status.setInterval(100);
        QObject::connect(&status, &QTimer::timeout, [&] {
            if (!expected.isEmpty() && Form1->Edit6->text() == expected)
                ++followed;
            expected = statuses % 2 ? QStringLiteral("EM15FL") : QStringLiteral("FN42");
            wsjtx.writeDatagram(logger::WsjtxStatus(QStringLiteral("WSJT-X"), QStringLiteral("W5ABC"), expected),
                                QHostAddress::LocalHost, port);
            ++statuses;
        });
        ask.start();
        status.start();
        // The event loop as the program runs it: asleep while nothing is pending.
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        ask.stop();
        status.stop();
        const double seconds = double(wall.elapsed()) / 1000.0;
        stop = true;
        sender.join();
        const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0 - senderCpu;
        {
            QEventLoop settle;  // the last Status read
            QTimer::singleShot(200, &settle, &QEventLoop::quit);
            settle.exec();
        }
        if (!expected.isEmpty() && Form1->Edit6->text() == expected)
            ++followed;
        state.SetIterationTime(seconds);
        state.counters["sent"] = double(sent);
        state.counters["counted_malformed"] = double(Form1->Logger().Follower().Malformed() - before);
        state.counters["kernel_dropped"] = SocketDrops(port) - dropsBefore;
        state.counters["status_sent"] = statuses;
        state.counters["status_followed"] = followed;
        state.counters["process_cpu_percent"] = 100.0 * cpu / seconds;
        state.counters["sender_cpu_percent"] = 100.0 * senderCpu / seconds;
        state.counters["calc_late_median_ms"] = Median(lateMs);
        state.counters["calc_late_max_ms"] = lateMs.empty() ? 0 : *std::max_element(lateMs.begin(), lateMs.end());
    }
}
BENCHMARK(BM_Garbage10kPerSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A logged contact against a station table of 400,000 rows (the generated
// contester's table): the call looked up as the follower does for a call sent
// without a grid, and the contact merged into the table as "Add logged
// contacts to the table" does, through the calculator's own logger host.
constexpr int kBigTable = 400000;

calculator::LoggerHostWindow& Host()
{
    static calculator::LoggerHostWindow host(*Form1);
    return host;
}

// The table, generated and read once for every benchmark that needs it.
const auto& BigTable()
{
    static const auto table =
        stations::ParseStationFile(bench::GenerateStationFile(kBigTable), QStringLiteral("stations.txt"));
    return table;
}

void LoadBigTable()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    gridspreadsheet->StringGrid1->Assign(BigTable());
}

// The first lookup after a load reads the table into the index once.
void BM_IndexAfterLoad400k(benchmark::State& state)
{
    for (auto _ : state) {
        gridspreadsheet->StringGrid1->Assign(BigTable());
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(Host().GridOfCall(bench::LastCallSign()));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_IndexAfterLoad400k)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The last station's call occurs nowhere else: a reading of the column would read all of it.
void BM_LookupCall400k(benchmark::State& state)
{
    LoadBigTable();
    const QString call = bench::LastCallSign();
    if (Host().GridOfCall(call).isEmpty())
        state.SkipWithError("the last station's call was not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(Host().GridOfCall(call));
}
BENCHMARK(BM_LookupCall400k)->Unit(benchmark::kMicrosecond);

// A contact of a call the table does not hold: a row added at the end.
void BM_MergeNewContact400k(benchmark::State& state)
{
    LoadBigTable();
    int n = 0;
    for (auto _ : state) {
        const QString call = QStringLiteral("N%1Q").arg(n++, 5, 36, QLatin1Char('0')).toUpper();
        if (!Host().AddLoggedContact(call, QStringLiteral("EN35AB"), QStringLiteral("2m")).isEmpty()) {
            state.SkipWithError("the contact was not added");
            break;
        }
    }
}
BENCHMARK(BM_MergeNewContact400k)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A contact of the last station, on one band after another: merged into its row.
void BM_MergeKnownContact400k(benchmark::State& state)
{
    LoadBigTable();
    const QString call = bench::LastCallSign();
    const QString grid = Host().GridOfCall(call);
    const QString bands[] = {QStringLiteral("6m"), QStringLiteral("2m"), QStringLiteral("1.25m"), QStringLiteral("70cm")};
    const int rows = gridspreadsheet->StringGrid1->RowCount();
    int n = 0;
    for (auto _ : state)
        if (!Host().AddLoggedContact(call, grid, bands[n++ % 4]).isEmpty()) {
            state.SkipWithError("the contact was not merged");
            break;
        }
    if (gridspreadsheet->StringGrid1->RowCount() != rows)
        state.SkipWithError("the contact made a row of its own");
}
BENCHMARK(BM_MergeKnownContact400k)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// For comparison, the same contact appended the whole-table way (the log
// import's path): the table copied, appended to and put back.
void BM_MergeWholeTable400k(benchmark::State& state)
{
    LoadBigTable();
    const logs::LogImport log = logs::ParseAdi("<CALL:5>N0NEW<GRIDSQUARE:6>EN35AB<BAND:2>2m<EOR>\n");
    platform::StringGrid& grid = *gridspreadsheet->StringGrid1;
    for (auto _ : state)
        grid.Assign(stations::TableWithLog(grid.Table(), log, true));
}
BENCHMARK(BM_MergeWholeTable400k)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::SetUpApplication(application);
    QTemporaryDir dir;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    QDir::setCurrent(dir.path());
    QFile config(dir.filePath(QStringLiteral("bd.cfg")));
    config.open(QIODevice::WriteOnly);
    config.write("W5XYZ\r\n33.01\r\n-96.892\r\nEM13NA\r\n");
    config.close();
    QFile stations(dir.filePath(QStringLiteral("stations.txt")));
    stations.open(QIODevice::WriteOnly);
    stations.write("14\r\n15\r\n");
    stations.close();
    platform::SetMessagePresenter([](platform::MessageKind, const QString&) {});
    {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        port = probe.localPort();
    }
    platform::ProgramSettings().setValue(QStringLiteral("Logger/WsjtxPort"), port);
    app::CreateForms();
    Form1->show();
    Form1->Followlogger1->trigger();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app::DestroyForms();
    return 0;
}
