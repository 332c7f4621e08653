#pragma once
// The points an EDI (REG1TEST) log claims for each contact, checked against
// the IARU Region 1 rule (contest/region1.h) from the log's own locator
// (PWWLo) to the locator received: a wrong locator typed, or a logger's
// different rule, shows up as a listed line before the log is sent.
// Plain C++; the file is first read by the log reader (logs::ParseEdi), so a
// malformed file is refused in the same words as an import.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace contest {

struct PointsDifference {
    int line = 0;             // in the file, from 1
    std::string call;         // as the log has it, upper case
    std::string locator;      // received, as the log has it
    std::string claimed;      // the log's points field, as it stands
    std::optional<long> rule; // nothing when the locator is none
    std::string why;          // "claims 637, the rule gives 639", "'JO2' is not a locator"
};

struct PointsCheck {
    std::string ownLocator;   // PWWLo, upper case
    int contacts = 0;         // contact lines, duplicates included
    int duplicates = 0;       // marked "D": they score nothing and are not checked
    long claimedTotal = 0;    // the claimed points of the checked contacts that have a number
    long ruleTotal = 0;       // the rule's points of the checked contacts with a locator
    std::vector<PointsDifference> differing;
};

// Throws logs::LogError for a file the EDI reader refuses, and for one that
// names no usable own locator (the distances have no start).
PointsCheck CheckEdiPoints(std::string_view bytes);

// "212 contacts checked from JO20LL (3 duplicates not counted): 2 differ.
// Claimed 48,211 points, the rule gives 48,219." then one line per
// difference: "line 45, DL1ABC JO41XX: claims 312, the rule gives 412".
std::string PointsReport(const PointsCheck& check);

}  // namespace contest
