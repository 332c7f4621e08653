// The station table's index by call sign, following the grid through every
// kind of edit, and a logged contact merged in place giving what the whole
// table's append gives.
#include "logs/logimport.h"
#include "platform/stringgrid.h"
#include "stations/callindex.h"
#include "stations/gssheet.h"
#include "stations/logtable.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

const QStringList kHeader = {"GRID", "CALL", "NAME", "Distance / Azimuth", "6 Mtrs", "2 Mtrs", "220 Mhz", "10 Ghz", "Other1", "Notes"};

platform::StringTable Table(const std::vector<QStringList>& rows, int extraRows = 0)
{
    platform::StringTable table(int(kHeader.size()), int(rows.size()) + 1 + extraRows);
    for (int c = 0; c < kHeader.size(); ++c)
        table.At(c, 0) = kHeader[c];
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[std::size_t(r)].size(); ++c)
            table.At(c, r + 1) = rows[std::size_t(r)][c];
    return table;
}

// Every call's rows and every call-and-grid's first row, the index against a
// reading of the whole grid.
void ExpectIndexMatches(const platform::StringGrid& grid, const stations::CallIndex& index)
{
    QSet<QString> calls;
    for (int r = 0; r < grid.RowCount(); ++r)
        calls << grid.Cells(stations::kCallColumn, r).trimmed();
    calls << QStringLiteral("N0NE");
    for (const QString& call : calls) {
        if (call.isEmpty())
            continue;
        std::vector<int> rows;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cells(stations::kCallColumn, r).trimmed().compare(call, Qt::CaseInsensitive) == 0)
                rows.push_back(r);
        EXPECT_EQ(index.RowsOfCall(call.toLower()), rows) << call.toStdString();
        for (const int r : rows) {
            const QString gridText = grid.Cells(stations::kGridColumn, r);
            int first = -1;
            for (int s = 1; s < grid.RowCount() && first < 0; ++s)
                if (grid.Cells(stations::kCallColumn, s).trimmed().compare(call, Qt::CaseInsensitive) == 0 &&
                    grid.Cells(stations::kGridColumn, s).trimmed().compare(gridText.trimmed(), Qt::CaseInsensitive) == 0)
                    first = s;
            EXPECT_EQ(index.RowOf(call, gridText), first) << call.toStdString() << " " << gridText.toStdString();
        }
    }
}

}  // namespace

TEST(CallIndex, FollowsEveryKindOfEdit)
{
    platform::StringGrid grid;
    stations::CallIndex index(grid);
    grid.Assign(Table({{"EM15FL", "W5ABC"}, {"FN42", "K1ABC"}, {"EM12", "w5abc "}, {"", ""}, {"EM13", "N5XX"}}));
    ExpectIndexMatches(grid, index);
    EXPECT_EQ(index.RowsOfCall(QStringLiteral(" W5ABC")), (std::vector<int>{1, 3}));
    EXPECT_EQ(index.RowOf(QStringLiteral("w5abc"), QStringLiteral("em12")), 3);
    EXPECT_TRUE(index.RowsOfCall(QString()).empty());

    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a call typed over", [&] { grid.SetCells(stations::kCallColumn, 2, QStringLiteral("W5ABC")); }},
        {"a grid typed over", [&] { grid.SetCells(stations::kGridColumn, 1, QStringLiteral("EM15FK")); }},
        {"a call typed into an empty row", [&] { grid.SetCells(stations::kCallColumn, 4, QStringLiteral("K1ABC")); }},
        {"a call cleared", [&] { grid.SetCells(stations::kCallColumn, 5, QString()); }},
        {"a band marked", [&] { grid.SetCells(5, 1, QStringLiteral("X")); }},
        {"the header edited", [&] { grid.SetCells(stations::kCallColumn, 0, QStringLiteral("W5ABC")); }},
        {"rows added at the end, then filled",
         [&] {
             grid.SetRowCount(grid.RowCount() + 2);
             grid.SetCells(stations::kCallColumn, grid.RowCount() - 1, QStringLiteral("N5XX"));
         }},
        {"rows cut at the end", [&] { grid.SetRowCount(grid.RowCount() - 1); }},
        {"a row removed in between", [&] { grid.RemoveRows(2, 1); }},
        {"the rows sorted", [&] { Tgridspreadsheet::SortRows(grid, stations::kCallColumn); }},
        {"many cells at once",
         [&] {
             platform::StringGrid::UpdateScope scope(&grid);
             for (int r = 1; r < grid.RowCount(); ++r)
                 grid.SetCells(stations::kCallColumn, r, QStringLiteral("K%1AA").arg(r % 3));
         }},
        {"a table loaded", [&] { grid.Assign(Table({{"DM79", "W0XYZ"}, {"DM79", "W0XYZ"}}, 3)); }},
        {"a column added", [&] { grid.SetColCount(grid.ColCount() + 1); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        edit();
        ExpectIndexMatches(grid, index);
    }
}

// One contact at a time into a table, in place and the whole-table way:
// the same table comes out every time.
TEST(CallIndex, ContactsMergedInPlaceAsTheWholeTableAppendWould)
{
    const auto contact = [](const char* call, const char* grid, const char* band) {
        return logs::ParseAdi(QStringLiteral("<CALL:%1>%2<GRIDSQUARE:%3>%4<BAND:%5>%6<EOR>\n")
                                  .arg(strlen(call)).arg(call).arg(strlen(grid)).arg(grid).arg(strlen(band)).arg(band)
                                  .toStdString());
    };
    const struct {
        const char* what;
        platform::StringTable table;
    } tables[] = {
        {"stations marked with X", Table({{"EM15FL", "W5ABC", "Bob", "", "", "X"}, {"FN42", "K1ABC", "Ann"},
                                          {"EM12", "N5XX"}, {"EM12AB", "K5NEW"}, {"EM12CD", "K5NEW"}})},
        {"marks of its own, in a later column", Table({{"EM15FL", "W5ABC", "", "", "", "", "yes"}, {"fn42", "k1abc"}})},
        {"no marks yet, empty rows below", Table({{"EM15FL", "W5ABC"}, {"FN42", "K1ABC"}}, 4)},
        {"no station at all", Table({})},
    };
    const struct {
        const char* call;
        const char* grid;
        const char* band;
    } contacts[] = {
        {"W5ABC", "EM15FL", "2m"},   // the same station, another band
        {"w5abc", "em15fl", "6m"},   // in lower case
        {"K1ABC", "FN42BL", "2m"},   // a square's station gets its 6-character grid
        {"N5XX", "EM12", "70cm"},    // a band without a column
        {"K5NEW", "EM12EF", "2m"},   // two stations in that square: a new row
        {"K5NEW", "EM12", "1.25m"},  // and a square of two stations: a new row too
        {"N0NEW", "EN35AB", "3cm"},  // a call never seen
        {"N0NEW", "EN35AB", "6m"},   // and again, into the row just added
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.what);
        platform::StringGrid grid;
        stations::CallIndex index(grid);
        grid.Assign(t.table);
        platform::StringTable whole = t.table;
        for (const auto& c : contacts) {
            SCOPED_TRACE(c.call);
            const logs::LogImport log = contact(c.call, c.grid, c.band);
            ASSERT_EQ(log.rows.size(), 1u);
            int mergedInPlace = -1, mergedWhole = -1;
            stations::AppendLogInPlace(grid, index, log, &mergedInPlace);
            whole = stations::TableWithLog(whole, log, true, nullptr, &mergedWhole);
            const platform::StringTable inPlace = grid.Table();
            ASSERT_EQ(inPlace.cols, whole.cols);
            ASSERT_EQ(inPlace.rows, whole.rows);
            EXPECT_EQ(inPlace.cells, whole.cells);
            EXPECT_EQ(mergedInPlace, mergedWhole);
            ExpectIndexMatches(grid, index);
        }
    }
}

// A table narrower than the band columns is widened the whole-table way.
TEST(CallIndex, NarrowTableIsWidenedOnce)
{
    platform::StringTable narrow(3, 2);
    narrow.At(0, 0) = QStringLiteral("Grid");
    narrow.At(1, 0) = QStringLiteral("Call");
    narrow.At(0, 1) = QStringLiteral("EM15FL");
    narrow.At(1, 1) = QStringLiteral("W5ABC");
    platform::StringGrid grid;
    stations::CallIndex index(grid);
    grid.Assign(narrow);
    const logs::LogImport log = logs::ParseAdi("<CALL:5>W5ABC<GRIDSQUARE:6>EM15FL<BAND:2>2m<EOR>\n");
    stations::AppendLogInPlace(grid, index, log);
    const platform::StringTable whole = stations::TableWithLog(narrow, log, true);
    EXPECT_EQ(grid.Table().cells, whole.cells);
    EXPECT_EQ(grid.ColCount(), stations::kLogColumns);
    ExpectIndexMatches(grid, index);
}
