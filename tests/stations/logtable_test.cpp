// Contest-log rows in the station table, and the table's ADIF export read
// back into the same rows.
#include "logs/logimport.h"
#include "platform/wholefile.h"
#include "stations/exports.h"
#include "stations/logtable.h"
#include "stations/stationfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kHeader = {"GRID", "", "NAME", "Distance / Azimuth", "6 Mtrs", "2 Mtrs", "220 Mhz", "10 Ghz", "Other1"};

platform::StringTable Table(const std::vector<QStringList>& rows, int cols = 9)
{
    platform::StringTable table(cols, int(rows.size()) + 1);
    for (int c = 0; c < kHeader.size() && c < cols; ++c)
        table.At(c, 0) = kHeader[c];
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[std::size_t(r)].size(); ++c)
            table.At(c, r + 1) = rows[std::size_t(r)][c];
    return table;
}

std::vector<QStringList> RowsOf(const platform::StringTable& table)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < table.rows; ++r) {
        QStringList row;
        for (int c = 0; c < table.cols; ++c)
            row << table.At(c, r);
        rows.push_back(row);
    }
    return rows;
}

TEST(LogTable, AdifExportOfTheTableImportsAsTheSameRows)
{
    const platform::StringTable table = Table({
        {"FN31PR", "W1AW", "Andr\u00e9 \u20ac", "", "X", "X", "", "X", "70cm 23cm"},
        {"JO62", "DL1AB", "", "", "", "", "", "", ""},
        {"IO91WM", "G4XY", "Ann, \"Tiny\" <Lee>", "", "", "", "X", "", "2mm"},
    });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::StringGrid grid;
    grid.Assign(table);
    const QString path = dir.filePath(QStringLiteral("stations.adi"));
    stations::WriteExport(grid, {path, stations::ExportFormat::Adif});

    const QByteArray bytes = platform::ReadWholeFile(path);
    const logs::LogImport log = logs::ParseAdi(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    EXPECT_TRUE(log.skipped.empty());
    EXPECT_EQ(RowsOf(stations::TableWithLog(Table({}), log, false)), RowsOf(table));
}

TEST(LogTable, ImportReplacesOrAppendsKeepingHeaderAndOtherColumns)
{
    logs::LogImport log;
    log.rows.resize(2);
    log.rows[0].grid = "FN42";
    log.rows[0].call = "K1ABC";
    log.rows[0].marks = {true, false, false, false};
    log.rows[1].grid = "JN18AB";
    log.rows[1].call = "F6ABC";
    log.rows[1].name = "Andr\xC3\xA9";
    log.rows[1].otherBands = {"70cm"};

    // Ten columns, a station, an empty row between, a second station, empty rows after.
    platform::StringTable current = Table({{"EM13NA", "N5XX", "Al", "12", "", "", "", "", "", "note"},
                                           {},
                                           {"EM12", "W5YY"},
                                           {},
                                           {}},
                                          10);
    current.At(9, 0) = "Notes";

    const std::vector<QStringList> appended = RowsOf(stations::TableWithLog(current, log, true));
    ASSERT_EQ(appended.size(), 6u);
    EXPECT_EQ(appended[1], (QStringList{"EM13NA", "N5XX", "Al", "12", "", "", "", "", "", "note"}));
    EXPECT_EQ(appended[3][1], "W5YY");
    EXPECT_EQ(appended[4], (QStringList{"FN42", "K1ABC", "", "", "X", "", "", "", "", ""}));
    EXPECT_EQ(appended[5], (QStringList{"JN18AB", "F6ABC", "Andr\u00e9", "", "", "", "", "", "70cm", ""}));

    const std::vector<QStringList> replaced = RowsOf(stations::TableWithLog(current, log, false));
    ASSERT_EQ(replaced.size(), 3u);
    EXPECT_EQ(replaced[0][9], "Notes");
    EXPECT_EQ(replaced[1][1], "K1ABC");
    EXPECT_EQ(replaced[2][1], "F6ABC");

    // A table narrower than the band columns is widened to hold them.
    const platform::StringTable narrow = stations::TableWithLog(Table({}, 3), log, false);
    EXPECT_EQ(narrow.cols, stations::kLogColumns);
    EXPECT_EQ(narrow.At(stations::kFirstBandColumn + logs::kOther, 2), "70cm");
}

// Appending the log of another band to a table: the same station (call and
// grid in either case; a square and a 6-character grid in it when nothing
// else of that call lies in the square) gets the band, any other a new row.
TEST(LogTable, AppendMergesTheSameStationAddingItsBand)
{
    struct Case {
        const char* title;
        std::vector<QStringList> table;
        QString call, grid;  // the log's contact, on 23 cm
        std::vector<QStringList> expected;
        int merged;
    };
    const QStringList w1aw = {"FN31PR", "W1AW", "Hiram", "", "X", "X"};
    const std::vector<Case> cases = {
        {"same call and grid, other case", {w1aw}, "w1aw", "fn31pr",
         {{"FN31PR", "W1AW", "Hiram", "", "X", "X", "", "", "23cm"}}, 1},
        {"a 6-character grid in the row's square", {{"FN31", "W1AW", "", "", "X"}}, "W1AW", "FN31PR",
         {{"FN31PR", "W1AW", "", "", "X", "", "", "", "23cm"}}, 1},
        {"the square of the row's grid", {w1aw}, "W1AW", "FN31",
         {{"FN31PR", "W1AW", "Hiram", "", "X", "X", "", "", "23cm"}}, 1},
        {"another grid in the same square: a rover's other stop", {w1aw}, "W1AW", "FN31PS",
         {w1aw + QStringList{"", "", ""}, {"FN31PS", "W1AW", "", "", "", "", "", "", "23cm"}}, 0},
        {"a square where the table has two grids of that call", {w1aw, {"FN31PS", "W1AW"}}, "W1AW", "FN31",
         {w1aw + QStringList{"", "", ""}, {"FN31PS", "W1AW", "", "", "", "", "", "", ""},
          {"FN31", "W1AW", "", "", "", "", "", "", "23cm"}}, 0},
        {"another call in the same grid", {w1aw}, "W1AX", "FN31PR",
         {w1aw + QStringList{"", "", ""}, {"FN31PR", "W1AX", "", "", "", "", "", "", "23cm"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        logs::LogImport log;
        log.rows.resize(1);
        log.rows[0].call = c.call.toStdString();
        log.rows[0].grid = c.grid.toStdString();
        log.rows[0].otherBands = {"23cm"};
        log.rows[0].contacts = 1;
        int merged = -1;
        std::vector<QStringList> rows = RowsOf(stations::TableWithLog(Table(c.table), log, true, nullptr, &merged));
        rows.erase(rows.begin());  // the header
        std::vector<QStringList> expected = c.expected;
        for (QStringList& row : expected)
            while (row.size() < 9)
                row << QString();
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(merged, c.merged);
    }
}

// The project's own sample: every band column ("432 Mhz", "1296 Mhz" too)
// goes out as its ADIF band, the notes and "Other1" text with it, and the
// ADIF read back into the table gives the table.
TEST(LogTable, SampleTableThroughAdifAndBack)
{
    const QByteArray file = platform::ReadWholeFile(QStringLiteral(SAMPLE_STATIONS));
    const platform::StringTable sample = stations::ParseStationFile(file, QStringLiteral("stations.txt"));
    ASSERT_EQ(sample.At(9, 0), "432 Mhz");
    const QByteArray adif = stations::AdifBytes(sample);
    const logs::LogImport log = logs::ParseAdi(std::string_view(adif.constData(), std::size_t(adif.size())));
    EXPECT_TRUE(log.skipped.empty());
    EXPECT_EQ(adif.count("<BAND:4>70cm"), 30);
    EXPECT_EQ(adif.count("<BAND:4>23cm"), 10);
    EXPECT_EQ(adif.count("<BAND:3>3cm"), 2);
    EXPECT_TRUE(adif.contains("<COMMENT:14>tower at 80 ft"));
    EXPECT_EQ(RowsOf(stations::TableWithLog(sample, log, false)), RowsOf(sample));
}

}  // namespace
