// The sample home station and station file that a first `make run` copies in:
// exactly in the program's file formats, and enough for every station to be
// calculated from the home grid at the first "Calculate".
#include "calculator/bdcfg.h"
#include "calculator/yuqbd2.h"
#include "geo/locator.h"
#include "platform/stringgrid.h"
#include "platform/wholefile.h"
#include "stations/gssheet.h"
#include "stations/stationfile.h"
#include "support/forms_fixture.h"

#include <QRegularExpression>
#include <QSet>

namespace {

const QString kSamples = QStringLiteral(BDYUQ_SAMPLE_DIR);

QByteArray SampleBytes(const QString& name)
{
    QFile file(kSamples + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read the sample " << name.toStdString();
    return file.readAll();
}

TEST(SampleFiles, HomeStationIsInEM13NAWithItsPositionInsideThatGrid)
{
    const calculator::ConfigLines lines = calculator::ReadConfigFile(kSamples + QStringLiteral("/bd.cfg"));
    EXPECT_FALSE(lines[0].isEmpty());
    EXPECT_EQ(lines[3], QStringLiteral("EM13NA"));
    bool latOk = false, lonOk = false;
    const double lat = lines[1].toDouble(&latOk);
    const double lon = lines[2].toDouble(&lonOk);
    ASSERT_TRUE(latOk && lonOk) << lines[1].toStdString() << " " << lines[2].toStdString();
    EXPECT_EQ(geo::LatLonToGrid(lat, lon), "EM13NA");
    // Four lines, each ended by CR LF, nothing else.
    EXPECT_EQ(SampleBytes(QStringLiteral("bd.cfg")),
              (lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3] + "\r\n").toLatin1());
}

TEST(SampleFiles, StationFileIsAWellFormedTableOfValidStations)
{
    const QByteArray bytes = SampleBytes(QStringLiteral("stations.txt"));
    const platform::StringTable table = stations::ParseStationFile(bytes, QStringLiteral("stations.txt"));
    // The program writes the table back byte for byte: counts, cells column by
    // column, CR LF line ends, Windows-1252.
    EXPECT_EQ(stations::StationFileBytes(table), bytes);

    ASSERT_GE(table.cols, 4);
    EXPECT_GE(table.rows, 25);
    const QStringList header{table.At(0, 0), table.At(1, 0), table.At(2, 0), table.At(3, 0)};
    EXPECT_EQ(header, QStringList({"GRID", "EM13NA", "NAME", "Distance / Azimuth"}));
    QSet<QString> calls;
    for (int r = 1; r < table.rows; ++r) {
        const QString grid = table.At(0, r);
        const geo::CheckedGrid checked = geo::CheckGrid(grid.toStdString());
        EXPECT_FALSE(checked.invalid) << "row " << r << ": " << grid.toStdString();
        EXPECT_EQ(grid.size(), 6) << "row " << r;
        EXPECT_NE(grid, QStringLiteral("EM13NA")) << "row " << r << " is the home grid";
        EXPECT_FALSE(table.At(1, r).isEmpty()) << "row " << r;
        EXPECT_FALSE(table.At(2, r).isEmpty()) << "row " << r;
        EXPECT_TRUE(table.At(3, r).isEmpty()) << "row " << r << ": left for Calculate";
        calls.insert(table.At(1, r));
    }
    EXPECT_EQ(calls.size(), table.rows - 1) << "call signs repeat";
}

class SampleStart : public FormsTest {};

// The first start in a folder holding only the two samples: no message, the
// home station in the calculator, and a distance and azimuth for every station.
TEST_F(SampleStart, ShowsTheHomeStationAndCalculatesEveryStation)
{
    WriteFile(QStringLiteral("bd.cfg"), SampleBytes(QStringLiteral("bd.cfg")));
    WriteFile(QStringLiteral("stations.txt"), SampleBytes(QStringLiteral("stations.txt")));
    Start();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(Form1->Edit5->text(), QStringLiteral("EM13NA"));
    EXPECT_FALSE(Form1->Label10->text().isEmpty());

    platform::StringGrid& table = *gridspreadsheet->StringGrid1;
    ASSERT_GE(table.RowCount(), 26);
    gridspreadsheet->Button6Click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    const QRegularExpression result(QStringLiteral("^\\d+\\.\\d miles  \\d+\\.\\d\u00b0$"));
    for (int r = 1; r < table.RowCount(); ++r)
        EXPECT_TRUE(result.match(table.Cells(3, r)).hasMatch())
            << table.Cells(1, r).toStdString() << ": " << table.Cells(3, r).toStdString();
}

}  // namespace
