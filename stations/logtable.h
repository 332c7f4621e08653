#pragma once
// Contest-log rows in the station table and back: grid in column 0, call sign
// in column 1, name in column 2, "X" in the band columns "6 Mtrs", "2 Mtrs",
// "220 Mhz" and "10 Ghz", and any other band by its ADIF name in "Other1".
#include "logs/logimport.h"
#include "platform/stringgrid.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform {
class Progress;
}

namespace stations {

inline constexpr int kGridColumn = 0;
inline constexpr int kCallColumn = 1;
inline constexpr int kNameColumn = 2;
inline constexpr int kFirstBandColumn = 4;  // "6 Mtrs"; "Other1" is kFirstBandColumn + logs::kOther
inline constexpr int kLogColumns = kFirstBandColumn + logs::kBandColumns;

// The stations of a table: every row below the header with a call sign or a
// grid. A band column counts as marked when it holds any text; "Other1" gives
// the ADIF band names among its words.
std::vector<logs::StationRow> StationRowsOf(const platform::StringTable& table);

// `current` with the log's rows in place of its stations (`append` false) or
// after its last station (`append` true). The header row and every column
// stay; a table narrower than the band columns is widened. A replaced table
// has just the header and the log's rows. Stops with platform::Cancelled when
// the user cancels, before anything is changed.
platform::StringTable TableWithLog(const platform::StringTable& current, const logs::LogImport& log, bool append,
                                   platform::Progress* progress = nullptr);

// The ADIF file of a table's stations (CALL, GRIDSQUARE, NAME, BAND).
QByteArray AdifBytes(const platform::StringGrid& table);
QByteArray AdifBytes(const platform::StringTable& table);

}  // namespace stations
