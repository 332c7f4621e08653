#pragma once
// A generated ADIF log of 100,000 contacts, for the import benchmarks.
#include <string>

namespace bench {

constexpr int kAdifContacts = 100000;

// 100,000 contacts with 40,000 distinct stations worked on up to three bands,
// a field order and tag case that vary, and a few without a grid.
inline const std::string& GeneratedAdif()
{
    static const std::string text = [] {
        static const char* const bands[] = {"6m", "2m", "1.25m", "70cm", "3cm"};
        std::string out = "Generated\n<ADIF_VER:5>3.1.0 <EOH>\n";
        auto field = [&out](const char* tag, const std::string& value) {
            out += '<';
            out += tag;
            out += ':' + std::to_string(value.size()) + '>' + value + ' ';
        };
        for (int i = 0; i < kAdifContacts; ++i) {
            const int station = i % 40000;
            const std::string call = "K" + std::to_string(station) + "XY";
            const std::string grid = {char('A' + station % 18), char('A' + station / 18 % 18),
                                      char('0' + station / 324 % 10), char('0' + station / 3240 % 10),
                                      char('A' + station % 24), char('A' + station / 24 % 24)};
            const std::string band = bands[(i / 40000 + station) % 5];
            const bool noGrid = i % 997 == 0;
            if (i % 2) {
                field("CALL", call);
                field("GRIDSQUARE", noGrid ? std::string() : grid);
                field("NAME", "Name");
                field("BAND", band);
                field("QSO_DATE", "20240610");
                out += "<EOR>\n";
            } else {
                field("qso_date", "20240610");
                field("band", band);
                field("call", call);
                field("gridsquare", noGrid ? std::string() : grid);
                out += "<eor>\n";
            }
        }
        return out;
    }();
    return text;
}

}  // namespace bench
