#pragma once
// Contest and logbook files (ADIF .adi and .adx, Cabrillo, EDI) read into the
// rows of the station table, and the table's stations written back as ADIF.
// Plain C++: every file is read whole; a malformed one is refused as a whole
// with a LogError naming its line. A file that is UTF-8 throughout is read as
// UTF-8, any other as Windows-1252 (.adx is UTF-8); texts come out as UTF-8
// of characters the station file (Windows-1252) holds, other characters
// replaced by the closest Latin letters and reported.
// One reader per format (adi.cpp, adx.cpp, cabrillo.cpp, edi.cpp), what they
// share in logtext.h; this header is the one interface.
#include <array>
#include <functional>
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
    std::string comment;    // ADIF COMMENT: the text of the table's note columns
    std::string otherText;  // words of "Other1" that name no band (this program's own ADIF field)
    int contacts = 0;       // contacts of the log gathered into this row
    bool operator==(const StationRow& o) const
    {
        return grid == o.grid && call == o.call && name == o.name && marks == o.marks && otherBands == o.otherBands &&
               comment == o.comment && otherText == o.otherText;
    }
};

// What became of a contact that gave no row (the first five), a row without
// its band, or a row whose texts the station file could not hold as they stood.
// Unfinished: ADIF fields with a call after the last <EOR>, no contact.
enum class SkipKind { NoCall, NoGrid, BadGrid, NotCounted, Unfinished, NoBand, NameChanged };

// A contact that gave no row, or a row without its band, or changed texts.
struct Skipped {
    std::string call;
    int line;
    std::string why;
    SkipKind kind = SkipKind::NotCounted;
    bool RowAdded() const { return kind == SkipKind::NoBand || kind == SkipKind::NameChanged; }
};

struct LogImport {
    std::vector<StationRow> rows;
    std::vector<Skipped> skipped;
    // The operator's own locator when the file names one, or names several
    // that agree (a 4-character square and a 6-character grid in it as the
    // 6-character grid); upper case.
    std::string ownLocator;
    // The locators a log was sent from when they were more than one (a rover
    // log), in the order first met; ownLocator is then empty.
    std::vector<std::string> sentFrom;
};

class LogError : public std::runtime_error {
public:
    LogError(int line, const std::string& what);
    int line() const { return line_; }

private:
    int line_;
};

enum class LogFormat { Adi, Adx, Cabrillo, Edi };

// Told now and then how many bytes of the file a reader has read, so that a
// long read can show progress; it may throw to stop the read, which then
// leaves nothing behind.
using ParseStep = std::function<void(std::size_t done)>;

LogImport ParseAdi(std::string_view bytes, const ParseStep& step = {});
LogImport ParseAdx(std::string_view bytes, const ParseStep& step = {});
LogImport ParseCabrillo(std::string_view bytes, const ParseStep& step = {});
LogImport ParseEdi(std::string_view bytes, const ParseStep& step = {});
LogImport ParseLog(std::string_view bytes, LogFormat format, const ParseStep& step = {});
// The format of a file by its contents, its name's ending deciding between
// look-alikes; throws LogError(1, ...) when it is none of them.
LogFormat DetectFormat(std::string_view bytes, std::string_view fileName);

// The ADIF band of a frequency in MHz, "" outside the amateur bands.
std::string BandOfMHz(double mhz);
// Whether `name` is an ADIF band name (lower case, such as "70cm").
bool IsAdifBand(std::string_view name);
// The ADIF band a column header names by a frequency or a wavelength:
// "432 Mhz", "10 Ghz", "1,3 GHz", "6 Mtrs", "70 cm", "23cm"; "" for any other text.
std::string BandOfHeader(std::string_view header);
// The ADIF bands of the band columns before "Other1".
inline constexpr const char* kColumnBands[kOther] = {"6m", "2m", "1.25m", "3cm"};

// One ADIF record per band of each row (CALL, GRIDSQUARE, NAME, BAND, COMMENT
// and this program's APP_BDYUQ_OTHER1), a row without bands as one record
// without BAND. Texts are written as Windows-1252, so the file reads back
// through ParseAdi.
std::string AdiText(const std::vector<StationRow>& rows);

}  // namespace logs
