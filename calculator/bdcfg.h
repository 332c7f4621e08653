#pragma once
// The home-station file: call sign, latitude, longitude and grid, one per line.
#include <QString>
#include <array>

namespace calculator {

inline const QString kConfigFileName = QStringLiteral("bd.cfg");

using ConfigLines = std::array<QString, 4>;

// Reads the four lines; a missing file, a missing line or a failed read leaves
// the texts not read empty, without a message. A line's text runs up to its
// first CR or LF; lines end with CR LF or LF.
ConfigLines ReadConfigFile(const QString& path = kConfigFileName);

}  // namespace calculator
