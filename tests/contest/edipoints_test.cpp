// An EDI log's claimed points against the rule: the lines that differ, the
// totals, and the logs that cannot be checked.
#include "contest/edipoints.h"

#include "logs/logimport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// From JO20LL: IO91WM 375, JO20LL 1, JO62QM 625, JO21LL 112 by the rule.
const std::string kLog =
    "[REG1TEST;1]\r\nTName=Test Contest\r\nTDate=20260704;20260705\r\nPCall=ON4XYZ\r\nPWWLo=jo20ll\r\n"
    "PBand=144 MHz\r\n[Remarks]\r\nrules [here]\r\n[QSORecords;7]\r\n"
    "260704;1400;G4ABC;1;59;001;59;001;;IO91WM;375;;N;N;\r\n"   // line 10: right
    "260704;1401;ON4AAA;1;59;002;59;002;;JO20LL;1;;N;N;\r\n"    // right: own sub-square scores 1
    "260704;1402;DL1XYZ;1;59;003;59;003;;JO62QM;526;;N;N;\r\n"  // line 12: a digit swapped
    "260704;1403;G4ABC;1;59;004;59;001;;IO91WM;0;;N;N;D\r\n"    // duplicate: not checked
    "260704;1404;PA3AAA;1;59;005;59;005;;JO21LL;111;;N;N;\r\n"  // line 14: no 1 added
    "260704;1405;F5AAA;1;59;006;59;006;;JO2;0;;N;N;\r\n"        // line 15: a locator cut short
    "260704;1406;ON5BB;1;59;007;59;007;;JO21LL;;;N;N;\r\n"      // line 16: no points claimed
    "[END;ON4XYZ]\r\n";

TEST(EdiPoints, ListsTheLinesThatDiffer)
{
    const contest::PointsCheck check = contest::CheckEdiPoints(kLog);
    EXPECT_EQ(check.ownLocator, "JO20LL");
    EXPECT_EQ(check.contacts, 7);
    EXPECT_EQ(check.duplicates, 1);
    EXPECT_EQ(check.claimedTotal, 375 + 1 + 526 + 111 + 0);
    EXPECT_EQ(check.ruleTotal, 375 + 1 + 625 + 112 + 112);
    ASSERT_EQ(check.differing.size(), 4u);
    struct Expected {
        int line;
        const char* call;
        const char* why;
    };
    const Expected expected[] = {
        {12, "DL1XYZ", "claims 526, the rule gives 625"},
        {14, "PA3AAA", "claims 111, the rule gives 112"},
        {15, "F5AAA", "'JO2' is not a locator"},
        {16, "ON5BB", "claims no points (''), the rule gives 112"},
    };
    for (std::size_t i = 0; i < check.differing.size(); ++i) {
        EXPECT_EQ(check.differing[i].line, expected[i].line);
        EXPECT_EQ(check.differing[i].call, expected[i].call);
        EXPECT_EQ(check.differing[i].why, expected[i].why);
    }
    EXPECT_FALSE(check.differing[2].rule.has_value());

    const std::string report = contest::PointsReport(check);
    EXPECT_EQ(report.substr(0, report.find('\n')),
              "6 contacts checked from JO20LL (1 duplicate not counted): 4 differ.");
    EXPECT_NE(report.find("Claimed 1,013 points, the rule gives 1,225."), std::string::npos) << report;
    EXPECT_NE(report.find("\nline 12, DL1XYZ JO62QM: claims 526, the rule gives 625"), std::string::npos) << report;
}

TEST(EdiPoints, AnHonestLogHasNothingListed)
{
    const std::string log = "\xEF\xBB\xBF[REG1TEST;1]\nPWWLo=JO20LL\nPBand=432 MHz\n[QSORecords;2]\n"
                            "260704;1400;G4ABC;1;59;001;59;001;;IO91WM;375;;N;N;\n"
                            "260704;1402;DL1XYZ;1;59;003;59;003;;JO62QM;625;;N;N;\n\r[END;ON4XYZ]\n";
    const contest::PointsCheck check = contest::CheckEdiPoints(log);
    EXPECT_TRUE(check.differing.empty());
    EXPECT_EQ(check.contacts, 2);  // a stray CR before [END is no contact, as for the reader
    EXPECT_EQ(check.claimedTotal, 1000);
    EXPECT_EQ(check.ruleTotal, 1000);
    EXPECT_EQ(contest::PointsReport(check), "2 contacts checked from JO20LL: all claim the rule's points.\n"
                                            "Claimed 1,000 points, the rule gives 1,000.");
}

TEST(EdiPoints, RefusesLogsThatCannotBeChecked)
{
    struct Refused {
        std::string file;
        std::string message;
    };
    const Refused cases[] = {
        {"[REG1TEST;1]\nPBand=144 MHz\n[QSORecords;1]\n260704;1400;G4ABC;1;59;001;59;001;;IO91WM;375;;N;N;\n",
         "the log names no own locator (PWWLo), so no distance can be checked"},
        {"[REG1TEST;1]\nPWWLo=JO2\nPBand=144 MHz\n[QSORecords;1]\n"
         "260704;1400;G4ABC;1;59;001;59;001;;IO91WM;375;;N;N;\n",
         "the log's own locator (PWWLo) 'JO2' is not a locator"},
        // What the log reader refuses is refused in its words.
        {"[REG1TEST;1]\nPWWLo=JO20LL\n[QSORecords;2]\n260704;1400;G4ABC;1;59;001;59;001;;IO91WM;375;;N;N;\n",
         "2 contacts announced, 1 found (the file is cut short)"},
        {"TName=x\n", "not an EDI log (no [REG1TEST;1])"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            contest::CheckEdiPoints(c.file);
            ADD_FAILURE() << "accepted";
        } catch (const logs::LogError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
