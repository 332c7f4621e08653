// The summary line's counting and wording, from rows as Calculate hands them over.
#include "stations/summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct Row {
    const char* grid;
    bool usable;
    const char* call;
    std::optional<double> km;
};

struct Case {
    const char* what;
    std::vector<Row> rows;
    bool kilometres;
    const char* text;
};

TEST(TableSummary, CountsStationsSquaresAndDistances)
{
    const std::vector<Case> cases = {
        {"empty table", {{"", false, "", std::nullopt}}, false, "No stations"},
        {"one station, singular words",
         {{"EM13KF", true, "W5ABC", 32.8}},
         true,
         "1 station in 1 grid, total 32.8 km, longest 32.8 km (W5ABC)"},
        {"sub-squares and case share a 4-character grid; the home grid's own station has no distance",
         {{"EM13KF", true, "W5ABC", 32.8}, {"em13na", true, "N0CALL", std::nullopt}, {"EM13", true, "KB5Q", 3.0},
          {"EM14NA", true, "K5XYZ", 110.9}},
         true,
         "4 stations in 2 grids, total 146.7 km, longest 110.9 km (K5XYZ)"},
        {"miles from the summed kilometres, not from rounded cells",
         {{"EM13KF", true, "A", 0.04}, {"EM13KG", true, "B", 0.04}, {"EM13KH", true, "C", 0.04}},
         false,
         "3 stations in 1 grid, total 0.1 miles, longest 0.0 miles (A)"},
        {"invalid grids are stations without a grid; a call alone is a station; blank rows are not",
         {{"XYZ", false, "B", std::nullopt}, {"", false, "E", std::nullopt}, {"  ", false, " ", std::nullopt},
          {"EM10", true, "", 400.0}},
         false,
         "3 stations in 1 grid (1 invalid grid), total 248.6 miles, longest 248.6 miles (EM10)"},
        {"no distance at all",
         {{"ZZ99", false, "C", std::nullopt}, {"RS00", false, "D", std::nullopt}},
         true,
         "2 stations in 0 grids (2 invalid grids), no distances"},
        {"the first of equally long distances is named",
         {{"FN20", true, "W2A", 1000.0}, {"FN21", true, "W2B", 1000.0}},
         true,
         "2 stations in 2 grids, total 2000.0 km, longest 1000.0 km (W2A)"},
    };
    for (const Case& c : cases) {
        stations::TableSummary summary;
        for (const Row& r : c.rows)
            summary.Add(QString::fromUtf8(r.grid), r.usable, QString::fromUtf8(r.call), r.km);
        EXPECT_EQ(summary.Text(c.kilometres).toStdString(), c.text) << c.what;
    }
}

}  // namespace
