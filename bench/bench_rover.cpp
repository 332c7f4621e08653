// Timings of the rover matrix and of table printing, on the real windows
// (offscreen platform): "Calculate " over the 7 x 7 matrix, and PrintGrid of
// the matrix and of a long station table into a PDF file.
#include "app/startup.h"
#include "calculator/yuqbd2.h"
#include "platform/messages.h"
#include "platform/stringgrid.h"
#include "rover/printgrid.h"
#include "rover/rovermatrix.h"
#include "tests/support/scratch_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

QString PdfPath()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("bench.pdf"));
}

void UsePdf()
{
    rover::SetPrinterSource([] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(PdfPath());
        printer->setResolution(600);
        return printer;
    });
}

void BM_RoverCompute(benchmark::State& state)
{
    Form1->Edit5->setText(QStringLiteral("EM13NA"));
    Form1->RoverSpreadsheet1Click();
    for (auto _ : state)
        Form1->Button3Click();
    Form1->Button10Click();
}
BENCHMARK(BM_RoverCompute)->Unit(benchmark::kMicrosecond);

void BM_PrintRoverMatrix(benchmark::State& state)
{
    UsePdf();
    Form1->Edit5->setText(QStringLiteral("EM13NA"));
    Form1->RoverSpreadsheet1Click();
    Form1->Button3Click();
    for (auto _ : state)
        Form1->Button9Click();
    Form1->Button10Click();
}
BENCHMARK(BM_PrintRoverMatrix)->Unit(benchmark::kMillisecond);

// A station table of 14 columns, every row and column on paper: 1,000 rows
// come to some fifty sheets.
void BM_PrintStationTable(benchmark::State& state)
{
    UsePdf();
    const int rows = int(state.range(0));
    platform::StringTable table(14, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 14; ++c)
            table.At(c, r) = QStringLiteral("W%1X%2").arg(r).arg(c);
    platform::StringGrid grid;
    grid.Assign(std::move(table));
    for (auto _ : state)
        rover::PrintGrid(&grid, QStringLiteral("Print Grid"));
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PrintStationTable)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const ScratchEnvironment environment;
    QApplication application(argc, argv);
    app::SetUpApplication(application);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    // An empty station table to load at start, so no message box waits for
    // a click; any message ends the run instead.
    QFile stations(QStringLiteral("stations.txt"));
    if (!stations.open(QIODevice::WriteOnly) || stations.write("14\r\n15\r\n") < 0)
        return 1;
    stations.close();
    platform::SetMessagePresenter([](platform::MessageKind, const QString& text) {
        std::fprintf(stderr, "bench_rover: %s\n", qPrintable(text));
        std::exit(1);
    });
    app::CreateForms();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app::DestroyForms();
    return 0;
}
