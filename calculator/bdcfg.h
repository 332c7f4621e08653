#pragma once
// The home-station file: call sign, latitude, longitude and grid, one per line.
#include "platform/wholefile.h"

#include <QString>
#include <array>
#include <stdexcept>

namespace calculator {

inline const QString kConfigFileName = QStringLiteral("bd.cfg");

using ConfigLines = std::array<QString, 4>;

// Reads the four lines; a missing file, a missing line or a failed read leaves
// the texts not read empty, without a message. A line's text runs up to its
// first CR or LF; lines end with CR LF or LF.
// `stamp`, when given, receives what the file held (absent when it is
// missing, unknown when it could not be read), for the next write to compare.
ConfigLines ReadConfigFile(const QString& path = kConfigFileName, platform::FileStamp* stamp = nullptr);

// The home-station file could not be written; what() is the message for the user.
class ConfigWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the four lines, each ended by CR LF, in Windows-1252, as a whole or
// not at all: a temporary file beside it replaces the old file only once it is
// complete, so any failure leaves the old file as it was. Refused before
// anything is written: a text holding a character Windows-1252 has not, or a
// line break, which would shift the lines that follow, or another control
// character (a NUL pasted into the call sign; the message names the field),
// and an existing file that is read-only. Answers what the file now holds.
platform::FileStamp WriteConfigFile(const ConfigLines& lines, const QString& path = kConfigFileName);

}  // namespace calculator
