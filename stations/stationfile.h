#pragma once
// The station table's files: the station file (counts, then one line per cell,
// column by column), its comma-separated text and the bare BIFF stream of the
// spreadsheet export. All text is Windows-1252 on disk; every write replaces
// its file as a whole or not at all, and every load either succeeds or leaves
// the table as it was.
#include "platform/stringgrid.h"
#include "platform/wholefile.h"

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace platform {
class Progress;
}

namespace stations {

// Every long loop below reports to `progress` when one is given, and stops
// with platform::Cancelled when the user cancels, before anything is changed
// or written.

// The largest table a station file may ask for; beyond it a load is refused
// before anything is allocated.
inline constexpr int kMaxColumns = 1000;
inline constexpr qint64 kMaxCells = 10'000'000;

// The table a station file holds. `fixedRowCount` > 0 reads the file's row
// count but takes that many rows instead. Raises "Invalid numeric input" for
// a count that is not a whole number, and a message naming the file for
// counts beyond the limits above.
platform::StringTable ParseStationFile(const QByteArray& bytes, const QString& name, int fixedRowCount = 0,
                                       platform::Progress* progress = nullptr);
// The same reading cell by cell, without building the table: `size` gets the
// checked column and row counts first, then `cell` each cell the file holds,
// column by column, until the table is full or the file ends. For a reader
// that must not allocate the whole table, such as the fuzz target.
void ReadStationCells(const QByteArray& bytes, const QString& name, int fixedRowCount,
                      const std::function<void(int cols, int rows)>& size,
                      const std::function<void(int col, int row, QString&& text)>& cell,
                      platform::Progress* progress = nullptr);

// The station file of a table. A cell that Windows-1252 cannot hold, or that
// holds a line break, is refused with a message naming it.
QByteArray StationFileBytes(const platform::StringGrid& table, platform::Progress* progress = nullptr);
QByteArray StationFileBytes(const platform::StringTable& table);

// The loads and the save answer what the file held, to tell at the next
// save whether it changed on disk since.
platform::FileStamp ReadStationFile(platform::StringGrid& table, const QString& name);
// Takes `rowCount` rows whatever the file's row count says.
platform::FileStamp ReadStationFileRows(platform::StringGrid& table, const QString& name, int rowCount);
platform::FileStamp WriteStationFile(const platform::StringGrid& table, const QString& name,
                                     platform::Progress* progress = nullptr);

// Every column as wide as its widest text (at least 10 pixels), plus 5.
void AutoSizeColumns(platform::StringGrid& table, platform::Progress* progress = nullptr);
// Those widths for a table about to be shown in `grid`, measured in its font.
std::vector<int> FittedWidths(const platform::StringGrid& grid, const platform::StringTable& table,
                              platform::Progress* progress = nullptr);
// A load that fits the widths: the table changes only once the file is read,
// parsed and measured, so a failed or cancelled load leaves it as it was.
platform::FileStamp LoadStationFile(platform::StringGrid& table, const QString& name,
                                    platform::Progress* progress = nullptr);

// One line per row: cells joined by commas, quoted when they hold a blank, a
// control character, a comma or a double quote.
QByteArray CommaText(const platform::StringGrid& table, platform::Progress* progress = nullptr);
QByteArray CommaText(const platform::StringTable& table);
void SaveCommaText(const platform::StringGrid& table, const QString& name);

// One BIFF LABEL record for a cell. Raises "Range check error" for a text of
// 65,528 characters or more, or a row or column beyond 65,535.
void XlsWriteLabel(QByteArray& stream, int col, int row, const QString& text);
// The whole export: start record, a LABEL for every cell column by column, end record.
QByteArray XlsBytes(const platform::StringGrid& table, platform::Progress* progress = nullptr);
// True once the whole file is written; failures raise.
bool SaveAsXls(const platform::StringGrid& table, const QString& name);

}  // namespace stations
