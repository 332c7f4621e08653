#pragma once
// A station file as a contester might keep one: a header row, then stations
// with 6-character grids (a few 4-character ones, a few typed in lower case),
// call signs, names and notes for some bands. The same seed gives the same file.
#include <QByteArray>
#include <QString>

namespace bench {

inline constexpr int kColumns = 14;

// `stations` rows under the header row. The last station's call sign occurs
// nowhere else, so finding it reads the whole column.
QByteArray GenerateStationFile(int stations, unsigned seed = 1);

// The call sign of the last station of every generated file.
QString LastCallSign();

}  // namespace bench
