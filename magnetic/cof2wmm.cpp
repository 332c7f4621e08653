// Turns a World Magnetic Model coefficient file (WMM.COF layout) into the two
// files GeographicLib's MagneticModel reads: NAME.wmm (a text description)
// and NAME.wmm.cof (an 8-character ID, then for the main field and for its
// yearly change: the degree N and order M as 32-bit integers and the cosine
// coefficients, m by m and within each m n from m to N, then the sine ones
// from m = 1, all little-endian doubles).
//
//   cof2wmm WMM2025.COF OUTDIR NAME
//
// A file with a row missing, repeated or out of order, a sine term for
// m = 0 or anything but numbers is refused, so a damaged copy never builds.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDegree = 12;

struct Row {
    double g, h, gDot, hDot;
};

[[noreturn]] void Fail(const std::string& what)
{
    std::cerr << "cof2wmm: " << what << "\n";
    std::exit(1);
}

void PutLittle(std::ostream& out, std::uint64_t bits, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void PutDouble(std::ostream& out, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutLittle(out, bits, 8);
}

// One set of coefficients (the field or its change) in GeographicLib's order.
void PutSet(std::ostream& out, const std::vector<std::vector<Row>>& rows, bool change)
{
    PutLittle(out, std::uint32_t(kDegree), 4);
    PutLittle(out, std::uint32_t(kDegree), 4);
    for (int m = 0; m <= kDegree; ++m)
        for (int n = m; n <= kDegree; ++n)
            PutDouble(out, n == 0 ? 0.0 : change ? rows[n][m].gDot : rows[n][m].g);
    for (int m = 1; m <= kDegree; ++m)
        for (int n = m; n <= kDegree; ++n)
            PutDouble(out, change ? rows[n][m].hDot : rows[n][m].h);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        Fail("usage: cof2wmm WMM.COF OUTDIR NAME");
    std::ifstream in(argv[1]);
    if (!in)
        Fail(std::string("cannot read ") + argv[1]);
    std::string header;
    std::getline(in, header);
    double epoch = 0;
    std::string model, released;
    std::istringstream(header) >> epoch >> model >> released;
    if (!(epoch >= 1900 && epoch <= 2100) || model.rfind("WMM-", 0) != 0 || released.size() != 10)
        Fail("line 1 is no WMM header: " + header);

    std::vector<std::vector<Row>> rows(kDegree + 1, std::vector<Row>(kDegree + 1));
    int expectN = 1, expectM = 0, lineNo = 1;
    std::string line;
    bool ended = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find("9999999999") != std::string::npos) {
            ended = true;
            break;
        }
        std::istringstream fields(line);
        int n = -1, m = -1;
        Row r{};
        std::string rest;
        if (!(fields >> n >> m >> r.g >> r.h >> r.gDot >> r.hDot) || (fields >> rest))
            Fail("line " + std::to_string(lineNo) + " is no coefficient row: " + line);
        if (n != expectN || m != expectM)
            Fail("line " + std::to_string(lineNo) + " is row " + std::to_string(n) + " " + std::to_string(m) +
                 " where " + std::to_string(expectN) + " " + std::to_string(expectM) + " belongs");
        if (m == 0 && (r.h != 0 || r.hDot != 0))
            Fail("line " + std::to_string(lineNo) + ": a sine term for m = 0");
        rows[n][m] = r;
        if (++expectM > expectN) {
            ++expectN;
            expectM = 0;
        }
    }
    if (!ended || expectN != kDegree + 1)
        Fail("the coefficients end before degree " + std::to_string(kDegree) + " is complete");

    const std::string year = model.substr(4);
    const std::string base = std::string(argv[2]) + "/" + argv[3] + ".wmm";
    const std::string id = ("WMM" + year + "AAAA").substr(0, 8);  // eight characters, in both files
    {
        std::ofstream meta(base, std::ios::binary);
        // Released as MM/DD/YYYY; the description file wants YYYY-MM-DD.
        const std::string iso = released.substr(6, 4) + "-" + released.substr(0, 2) + "-" + released.substr(3, 2);
        char epochText[32];
        std::snprintf(epochText, sizeof epochText, "%.1f", epoch);
        char endText[32];
        std::snprintf(endText, sizeof endText, "%.1f", epoch + 5);
        meta << "WMMF-1\n"
             << "# Made by cof2wmm from " << model << " (" << released << ")\n"
             << "Name            " << argv[3] << "\n"
             << "Description     World Magnetic Model " << year << "\n"
             << "URL             https://www.ncei.noaa.gov/products/world-magnetic-model\n"
             << "Publisher       National Oceanic and Atmospheric Administration\n"
             << "ReleaseDate     " << iso << "\n"
             << "Radius          6371200\n"
             << "NumModels       1\n"
             << "Epoch           " << epochText << "\n"
             << "DeltaEpoch      5\n"
             << "MinTime         " << epochText << "\n"
             << "MaxTime         " << endText << "\n"
             << "MinHeight       -1000\n"
             << "MaxHeight       850000\n"
             << "Normalization   Schmidt\n"
             << "ByteOrder       Little\n"
             << "ID              " << id << "\n";
        if (!meta.flush())
            Fail("cannot write " + base);
    }
    std::ofstream cof(base + ".cof", std::ios::binary);
    cof.write(id.data(), 8);
    PutSet(cof, rows, false);
    PutSet(cof, rows, true);
    if (!cof.flush())
        Fail("cannot write " + base + ".cof");
    return 0;
}
