// The program as a user starts it, in a folder holding a large "stations.txt",
// with both windows shown; it then runs the station window's operations one
// after another, prints how long each took and the peak memory of the whole
// process, and quits. For measuring memory with /usr/bin/time -v as well.
//   stations_program             load at start, show, quit
//   stations_program operations  also Calculate, Sort Grid, Find, Save, export
#include "app/startup.h"
#include "bench/stationgen.h"
#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "platform/messages.h"
#include "stations/gssheet.h"
#include "tests/support/scratch_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Peak resident memory of this process so far, as the kernel counts it.
QByteArray PeakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "?";
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed();
    return "?";
}

void Timed(const char* what, const std::function<void()>& operation)
{
    QElapsedTimer timer;
    timer.start();
    platform::Guarded(operation)();  // as a click would: an error goes to the message presenter
    QApplication::processEvents();  // and the repaint that follows
    std::printf("%-22s %8.1f ms   peak %s\n", what, timer.nsecsElapsed() / 1e6, PeakMemory().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer started;
    started.start();
    const ScratchEnvironment environment;
    QApplication application(argc, argv);
    app::SetUpApplication(application);
    const bool operations = argc > 1 && qstrcmp(argv[1], "operations") == 0;
    platform::SetMessagePresenter([](platform::MessageKind, const QString& text) {
        std::printf("message: %s\n", qPrintable(text));
    });

    app::CreateForms();
    Form1->show();
    gridspreadsheet->show();
    std::printf("%-22s %8.1f ms   peak %s   rows %d\n", "start with the file", started.nsecsElapsed() / 1e6,
                PeakMemory().constData(), gridspreadsheet->StringGrid1->RowCount());

    QTimer::singleShot(0, [operations] {
        if (operations) {
            ConfigForm1->Label2->setText(QStringLiteral("EM13NA"));
            Timed("Calculate", [] { gridspreadsheet->Button6Click(); });
            Timed("Sort Grid", [] { gridspreadsheet->Button7Click(); });
            Timed("Sort Call", [] { gridspreadsheet->Button8Click(); });
            gridspreadsheet->Edit4->setText(bench::LastCallSign());
            Timed("Find last call sign", [] { gridspreadsheet->Button9Click(); });
            gridspreadsheet->Edit2->setText(QStringLiteral("saved.txt"));
            Timed("Save", [] { gridspreadsheet->Button12Click(); });
            Timed("Load", [] { gridspreadsheet->Button14Click(); });
            Timed("Export (refused)", [] { gridspreadsheet->Button3Click(); });
        }
        std::printf("peak memory of the process: %s\n", PeakMemory().constData());
        QApplication::quit();
    });
    const int result = application.exec();
    app::DestroyForms();
    return result;
}
