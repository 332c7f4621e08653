#include "bench/stationgen.h"

#include "platform/cp1252.h"

#include <QStringList>

#include <random>
#include <vector>

namespace bench {

namespace {

const char* const kPrefixes[] = {"W", "K", "N", "AA", "AB", "KB", "KC", "KD", "KE", "WA", "WB", "VE", "VA",
                                 "XE", "G", "M", "DL", "F", "I", "EA", "ON", "PA", "OE", "HB9", "SM", "OH",
                                 "LA", "OK", "SP", "9A", "S5", "JA", "VK", "ZL", "2E0", "4X"};
const char* const kFirst[] = {"Al", "Bob", "Carol", "Dave", "Ed", "Fran", "Gus", "Hal", "Ida", "Jim", "Kay", "Lou",
                              "Mike", "Ned", "Olga", "Pat", "Russ", "Sue", "Tom", "Vic", "Walt", "José", "Jürgen",
                              "Søren", "François", "Zoë"};
const char* const kLast[] = {"Smith", "Jones", "Miller", "Garcia", "Müller", "Dubois", "Rossi", "Nowak", "Novák",
                             "Lindqvist", "Tanaka", "O'Brien", "Van Dyke", "Kowalski", "Petersen"};
const char* const kBandNotes[] = {"yes", "x", "QRV", "FT8", "SSB", "CW", "MSK144", "Q65", "rover", "big gun",
                                  "50.125", "144.200", "222.100", "10368.100"};
const char* const kOtherNotes[] = {"rover", "QSL via LoTW", "skeds 0600Z", "worked 2023", "grid expedition",
                                   "EME", "tropo", "meteor scatter", "no 220", "portable", "°", "note: call first"};

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

QString LastCallSign() { return QStringLiteral("ZZ9ZZZ"); }

QByteArray GenerateStationFile(int stations, unsigned seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    auto chance = [&rng](int percent) { return int(rng() % 100u) < percent; };

    const int rows = stations + 1;
    std::vector<QString> cells(std::size_t(kColumns) * std::size_t(rows));
    auto cell = [&](int c, int r) -> QString& { return cells[std::size_t(c) * std::size_t(rows) + std::size_t(r)]; };

    const QStringList header = {"GRID",   "EM13NA",  "NAME",   "Distance / Azimuth", "6 Mtrs", "2 Mtrs", "220 Mhz",
                                "10 Ghz", "Other1", "902",    "1296",              "2304",   "3456",   "Notes"};
    for (int c = 0; c < kColumns; ++c)
        cell(c, 0) = header[c];

    for (int r = 1; r < rows; ++r) {
        // Mostly North America and Europe, where VHF contesting is busiest.
        const bool america = chance(70);
        QString grid;
        grid += QChar('A' + (america ? 3 + pick(4) : 8 + pick(10)));
        grid += QChar('A' + (america ? 10 + pick(6) : 12 + pick(6)));
        grid += QChar('0' + pick(10));
        grid += QChar('0' + pick(10));
        if (!chance(2)) {
            grid += QChar('A' + pick(24));
            grid += QChar('A' + pick(24));
        }
        if (chance(3))
            grid = grid.toLower();
        cell(0, r) = grid;

        QString call = Utf8(kPrefixes[pick(int(std::size(kPrefixes)))]);
        call += QChar('0' + pick(10));
        const int suffix = 1 + pick(3);
        for (int i = 0; i < suffix; ++i)
            call += QChar('A' + pick(26));
        if (chance(5))
            call += QStringLiteral("/R");
        cell(1, r) = call;

        cell(2, r) = Utf8(kFirst[pick(int(std::size(kFirst)))]) +
                     (chance(60) ? QStringLiteral(" ") + Utf8(kLast[pick(int(std::size(kLast)))]) : QString());
        for (int c = 4; c < 9; ++c)
            if (chance(30))
                cell(c, r) = Utf8(kBandNotes[pick(int(std::size(kBandNotes)))]);
        for (int c = 9; c < kColumns; ++c)
            if (chance(8))
                cell(c, r) = Utf8(kOtherNotes[pick(int(std::size(kOtherNotes)))]);
    }
    cell(1, rows - 1) = LastCallSign();

    QByteArray bytes = QByteArray::number(kColumns) + "\r\n" + QByteArray::number(rows) + "\r\n";
    bytes.reserve(bytes.size() + qsizetype(cells.size()) * 8);
    for (const QString& text : cells) {
        platform::AppendWindows1252(text, bytes);
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace bench
