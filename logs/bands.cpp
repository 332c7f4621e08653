// The amateur bands by their ADIF names and edges.
#include "logs/logtext.h"

#include <algorithm>
#include <array>
#include <vector>
#include <cstdlib>

namespace logs {

namespace {

struct Band {
    std::string_view name;
    double low, high;  // MHz
};
const Band kBands[] = {
    {"2190m", 0.1357, 0.1378}, {"630m", 0.472, 0.479},  {"560m", 0.501, 0.504},      {"160m", 1.8, 2.0},
    {"80m", 3.5, 4.0},         {"60m", 5.06, 5.45},     {"40m", 7.0, 7.3},           {"30m", 10.1, 10.15},
    {"20m", 14.0, 14.35},      {"17m", 18.068, 18.168}, {"15m", 21.0, 21.45},        {"12m", 24.89, 24.99},
    {"10m", 28.0, 29.7},       {"8m", 40.0, 45.0},      {"6m", 50.0, 54.0},          {"5m", 54.000001, 69.9},
    {"4m", 70.0, 71.0},        {"2m", 144.0, 148.0},    {"1.25m", 222.0, 225.0},     {"70cm", 420.0, 450.0},
    {"33cm", 902.0, 928.0},    {"23cm", 1240.0, 1300.0}, {"13cm", 2300.0, 2450.0},   {"9cm", 3300.0, 3500.0},
    {"6cm", 5650.0, 5925.0},   {"3cm", 10000.0, 10500.0}, {"1.25cm", 24000.0, 24250.0}, {"6mm", 47000.0, 47200.0},
    {"4mm", 75500.0, 81000.0}, {"2.5mm", 119980.0, 123000.0}, {"2mm", 134000.0, 149000.0},
    {"1mm", 241000.0, 250000.0}, {"submm", 300000.0, 7500000.0},
};

}  // namespace

std::string_view detail::AdifBandName(std::string_view text)
{
    // The bands by the length of their names, tried in the table's order.
    static const auto kBySize = [] {
        std::array<std::vector<std::string_view>, 8> bySize;
        for (const Band& b : kBands)
            bySize[std::min<std::size_t>(b.name.size(), 7)].push_back(b.name);
        return bySize;
    }();
    if (text.empty() || text.size() > 6)
        return {};
    for (const std::string_view name : kBySize[text.size()]) {
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
            if (c != name[i])
                break;
        }
        if (i == text.size())
            return name;
    }
    return {};
}

bool IsAdifBand(std::string_view name)
{
    return !name.empty() && std::any_of(std::begin(kBands), std::end(kBands), [&](const Band& b) {
        return name.size() == b.name.size() && name[0] == b.name[0] && name == b.name;
    });
}

std::string BandOfMHz(double mhz)
{
    for (const Band& b : kBands)
        if (mhz >= b.low && mhz <= b.high)
            return std::string(b.name);
    return {};
}
std::string BandOfHeader(std::string_view header)
{
    std::string text = detail::Lower(detail::Trim(header));
    std::replace(text.begin(), text.end(), ',', '.');
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.'))
        return {};
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    const std::string figure = text.substr(0, std::size_t(end - text.c_str()));
    std::string unit(detail::Trim(std::string_view(end)));
    if (number <= 0)
        return {};
    if (unit == "mhz" || unit == "ghz") {
        const double mhz = unit == "ghz" ? number * 1000.0 : number;
        std::string band = BandOfMHz(mhz);
        if (band.empty()) {
            // Headers round: "220 Mhz" is 1.25 m, "1.2 GHz" 23 cm, "2.4 GHz" 13 cm.
            static const std::pair<double, const char*> kRounded[] = {
                {220, "1.25m"}, {1200, "23cm"}, {2400, "13cm"}, {3400, "9cm"},
                {5700, "6cm"},  {76000, "4mm"}, {122000, "2.5mm"}};
            for (const auto& [at, name] : kRounded)
                if (mhz == at)
                    band = name;
        }
        return band;
    }
    if (unit == "mtrs" || unit == "mtr" || unit == "m" || unit == "meters" || unit == "metres")
        unit = "m";
    else if (unit != "cm" && unit != "mm")
        return {};
    const std::string band = figure + unit;
    return IsAdifBand(band) ? band : std::string();
}

}  // namespace logs
