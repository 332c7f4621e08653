#pragma once
// Contest-log rows in the station table and back: grid in column 0, call sign
// in column 1, name in column 2, a mark in each band column (every column
// whose header names a band: "6 Mtrs", "220 Mhz", "10 Ghz", "432 Mhz",
// "70 cm"...), any band without a column by its ADIF name in "Other1", and the
// text of the columns that are no band as the contact's comment.
#include "logs/logimport.h"
#include "platform/stringgrid.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform {
class Progress;
}

namespace stations {

class CallIndex;

inline constexpr int kGridColumn = 0;
inline constexpr int kCallColumn = 1;
inline constexpr int kNameColumn = 2;
inline constexpr int kFirstBandColumn = 4;  // "6 Mtrs"; "Other1" is kFirstBandColumn + logs::kOther
inline constexpr int kLogColumns = kFirstBandColumn + logs::kBandColumns;

// The stations of a table: every row below the header with a call sign or a
// grid. A band column counts as marked when it holds any text; "Other1" gives
// the ADIF band names among its words and its other words as otherText; the
// columns that are no band (after "Distance / Azimuth") give the comment,
// joined by "; ".
std::vector<logs::StationRow> StationRowsOf(const platform::StringTable& table);

// `current` with the log's rows in place of its stations (`append` false) or
// after its last station (`append` true). The header row and every column
// stay; a table narrower than the band columns is widened. A replaced table
// has just the header and the log's rows. Bands are marked with the text the
// table already marks them with ("X" when it has none), in the column named
// for the band, else in "Other1"; the comment goes to the first column that is
// no band, when the table has one.
// Appending merges a log row into a station of the table with the same call
// and grid (either case), adding its bands; a 4-character square and a
// 6-character grid in it are the same station when the call matches and the
// table holds no other station of that call in that square (the row then keeps
// the 6-character grid). `mergedContacts`, when given, receives the number of
// the log's contacts that went into existing rows.
// Stops with platform::Cancelled when the user cancels, before anything is
// changed.
platform::StringTable TableWithLog(const platform::StringTable& current, const logs::LogImport& log, bool append,
                                   platform::Progress* progress = nullptr, int* mergedContacts = nullptr);

// The log appended to the grid in place, with the same result as
// grid.Assign(TableWithLog(grid.Table(), log, true)), but reading and writing
// only the rows of the log's calls (found through `index`, which indexes
// `grid`) and the rows it adds, so that one contact costs the same in a table
// of 400,000 rows as in one of 40. A grid narrower than the band columns is
// widened the whole-table way.
void AppendLogInPlace(platform::StringGrid& grid, const CallIndex& index, const logs::LogImport& log,
                      int* mergedContacts = nullptr);

// The ADIF file of a table's stations (CALL, GRIDSQUARE, NAME, BAND).
QByteArray AdifBytes(const platform::StringGrid& table);
QByteArray AdifBytes(const platform::StringTable& table);

}  // namespace stations
