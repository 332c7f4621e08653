#pragma once
// Contest and logbook files (ADIF .adi and .adx, Cabrillo, EDI) read into the
// rows of the station table, and the table's stations written back as ADIF.
// Plain C++: every file is read whole; a malformed one is refused as a whole
// with a LogError naming its line. Texts come out as UTF-8.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace logs {

// The band columns of the station table, in their order there.
enum BandColumn { k6m, k2m, k220MHz, k10GHz, kOther, kBandColumns };

struct StationRow {
    std::string grid;  // 4 or 6 characters, upper case
    std::string call;
    std::string name;
    std::array<bool, kBandColumns - 1> marks{};  // 6 m, 2 m, 1.25 m, 3 cm
    std::vector<std::string> otherBands;         // ADIF band names, e.g. "70cm"
    bool operator==(const StationRow& o) const
    {
        return grid == o.grid && call == o.call && name == o.name && marks == o.marks && otherBands == o.otherBands;
    }
};

// A contact that gave no row, or a row without its band.
struct Skipped {
    std::string call;
    int line;
    std::string why;
};

struct LogImport {
    std::vector<StationRow> rows;
    std::vector<Skipped> skipped;
    std::string ownLocator;  // the operator's own locator when the file names one (upper case)
};

class LogError : public std::runtime_error {
public:
    LogError(int line, const std::string& what);
    int line() const { return line_; }

private:
    int line_;
};

enum class LogFormat { Adi, Adx, Cabrillo, Edi };

LogImport ParseAdi(std::string_view bytes);
LogImport ParseAdx(std::string_view bytes);
LogImport ParseCabrillo(std::string_view bytes);
LogImport ParseEdi(std::string_view bytes);
LogImport ParseLog(std::string_view bytes, LogFormat format);
// The format of a file by its contents, its name's ending deciding between
// look-alikes; throws LogError(1, ...) when it is none of them.
LogFormat DetectFormat(std::string_view bytes, std::string_view fileName);

// The ADIF band of a frequency in MHz, "" outside the amateur bands.
std::string BandOfMHz(double mhz);
// Whether `name` is an ADIF band name (lower case, such as "70cm").
bool IsAdifBand(std::string_view name);
// The ADIF bands of the band columns before "Other1".
inline constexpr const char* kColumnBands[kOther] = {"6m", "2m", "1.25m", "3cm"};

// One ADIF record per band of each row (CALL, GRIDSQUARE, NAME, BAND), a row
// without bands as one record without BAND. Texts are written as Windows-1252,
// so the file reads back through ParseAdi.
std::string AdiText(const std::vector<StationRow>& rows);

}  // namespace logs
