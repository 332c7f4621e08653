// Contest-log rows in the station table, and the table's ADIF export read
// back into the same rows.
#include "logs/logimport.h"
#include "platform/wholefile.h"
#include "stations/exports.h"
#include "stations/logtable.h"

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

}  // namespace
