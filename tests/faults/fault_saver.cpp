// A child for the kill tests: writes one of the program's files over and over,
// alternating two contents, until it is killed. Before the loop it writes both
// contents to <path>.a and <path>.b with the same writer, so the parent knows
// the only two files a save may leave behind.
//   fault_saver stations|csv|xls|bdcfg <path> <rows>
#include "calculator/bdcfg.h"
#include "platform/stringgrid.h"
#include "stations/stationfile.h"
#include "tests/support/scratch_environment.h"

#include <QApplication>

#include <cstdio>
#include <functional>

namespace {

void Fill(platform::StringGrid& grid, int rows, const QString& tag)
{
    grid.SetColCount(14);
    grid.SetRowCount(rows);
    platform::StringGrid::UpdateScope scope(&grid);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 14; ++c)
            grid.SetCells(c, r, QStringLiteral("%1 %2-%3 é°").arg(tag).arg(c).arg(r));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const ScratchEnvironment environment;
    QApplication application(argc, argv);
    if (argc != 4)
        return 2;
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const int rows = QString::fromLocal8Bit(argv[3]).toInt();

    platform::StringGrid a, b;
    Fill(a, rows, QStringLiteral("A"));
    Fill(b, rows, QStringLiteral("B"));
    std::function<void(const platform::StringGrid&, const QString&)> write;
    if (kind == QLatin1String("stations"))
        write = [](const platform::StringGrid& g, const QString& p) { stations::WriteStationFile(g, p); };
    else if (kind == QLatin1String("csv"))
        write = [](const platform::StringGrid& g, const QString& p) { stations::SaveCommaText(g, p); };
    else if (kind == QLatin1String("xls"))
        write = [](const platform::StringGrid& g, const QString& p) { stations::SaveAsXls(g, p); };
    else if (kind == QLatin1String("bdcfg"))
        write = [](const platform::StringGrid& g, const QString& p) {
            calculator::WriteConfigFile({g.Cells(0, 0), g.Cells(1, 0), g.Cells(2, 0), g.Cells(3, 0)}, p);
        };
    else
        return 2;

    write(a, path + QStringLiteral(".a"));
    write(b, path + QStringLiteral(".b"));
    write(a, path);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        write(b, path);
        write(a, path);
    }
}
