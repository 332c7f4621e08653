#pragma once
// A generated ADIF log of 100,000 contacts, for the import benchmarks.
#include <string>

namespace bench {

constexpr int kAdifContacts = 100000;

// "<TAG:length>value ", an empty value as "<TAG:0> " (as the logs have them).
inline void AppendField(std::string& out, const char* tag, const std::string& value)
{
    out += '<';
    out += tag;
    out += ':' + std::to_string(value.size()) + '>' + value + ' ';
}

// 100,000 contacts with 40,000 distinct stations worked on up to three bands,
// a field order and tag case that vary, and a few without a grid.
inline const std::string& GeneratedAdif()
{
    static const std::string text = [] {
        static const char* const bands[] = {"6m", "2m", "1.25m", "70cm", "3cm"};
        std::string out = "Generated\n<ADIF_VER:5>3.1.0 <EOH>\n";
        auto field = [&out](const char* tag, const std::string& value) { AppendField(out, tag, value); };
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

// 100,000 contacts as a weak-signal program writes them: its one-line header,
// lower-case tags, 16 fields a record (the operator's own call and grid in
// every one), 40,000 distinct stations on 6 m and 2 m.
inline const std::string& GeneratedWeakSignalAdif()
{
    static const std::string text = [] {
        std::string out = "ADIF Export<eoh>\n";
        auto field = [&out](const char* tag, const std::string& value) { AppendField(out, tag, value); };
        for (int i = 0; i < kAdifContacts; ++i) {
            const int station = (i * 7919) % 40000;
            const bool six = i % 3 == 0;
            const std::string time = std::to_string(100000 + i % 140000).substr(0, 6);
            field("call", "W" + std::to_string(station) + "AB");
            field("gridsquare", {char('A' + station % 18), char('A' + station / 18 % 18),
                                 char('0' + station / 324 % 10), char('0' + station / 3240 % 10)});
            field("mode", "FT8");
            field("rst_sent", "-" + std::to_string(i % 24));
            field("rst_rcvd", "-" + std::to_string(i % 19));
            field("qso_date", "20240610");
            field("time_on", time);
            field("qso_date_off", "20240610");
            field("time_off", time);
            field("band", six ? "6m" : "2m");
            field("freq", six ? "50.313" + std::to_string(100 + i % 900) : "144.174" + std::to_string(100 + i % 900));
            field("station_callsign", "K1ABC");
            field("my_gridsquare", "FN31PR");
            field("tx_pwr", "100");
            field("comment", "FT8 Sent: -" + std::to_string(i % 24) + " Rcvd: -" + std::to_string(i % 19));
            field("operator", "K1ABC");
            out += "<eor>\n";
        }
        return out;
    }();
    return text;
}

}  // namespace bench
