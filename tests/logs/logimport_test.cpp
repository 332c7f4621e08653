// Small hand-written logs of each format, read into station rows.
#include "logs/logimport.h"

#include "geo/locator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using logs::LogError;
using logs::LogFormat;
using logs::LogImport;
using logs::StationRow;

// A row as "GRID CALL NAME|6m 2m 220 10G|others" for compact expectations.
std::string Show(const StationRow& row)
{
    std::string text = row.grid + " " + row.call + " " + row.name + "|";
    const char* const marks[] = {"6m", "2m", "220", "10G"};
    for (std::size_t b = 0; b < row.marks.size(); ++b)
        if (row.marks[b])
            text += std::string(marks[b]) + " ";
    text += "|";
    for (const std::string& band : row.otherBands)
        text += band + " ";
    return text;
}

std::vector<std::string> Shown(const LogImport& log)
{
    std::vector<std::string> rows;
    for (const StationRow& row : log.rows)
        rows.push_back(Show(row));
    return rows;
}

std::vector<std::string> SkippedText(const LogImport& log)
{
    std::vector<std::string> out;
    for (const logs::Skipped& s : log.skipped)
        out.push_back(s.call + "@" + std::to_string(s.line) + ": " + s.why);
    return out;
}

std::string Crlf(std::string text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

struct Accepted {
    const char* title;
    LogFormat format;
    std::string file;
    std::vector<std::string> rows;
    std::vector<std::string> skipped;
    std::string ownLocator;
};

const std::vector<Accepted>& AcceptedLogs()
{
    static const std::vector<Accepted> cases = {
        {"adif: header, tags in any case, fields out of order, comments, two bands, 4-character grid, missing grid",
         LogFormat::Adi,
         "Exported by hand\n<adif_ver:5>3.1.0 <ProgramID:4>test\n<eoh>\n"
         "a comment before the first record\n"
         "<gridsquare:6>fn31pr <call:4>w1aw <Name:5>Hiram <BAND:2>6M <qso_date:8>20240610 <eor>\n"
         "<CALL:4>W1AW<GRIDSQUARE:6>FN31PR<BAND:2>2m<EOR>\n"
         "<CALL:5>K1ABC <GRIDSQUARE:4>fn42 <FREQ:7>222.100 <EOR>\n"
         "<CALL:5>N0GRD <BAND:2>2m <EOR>\n"
         "<CALL:5>N0BAD <GRIDSQUARE:4>ZZ99 <BAND:2>2m <EOR>\n"
         "<CALL:4>G4XY <GRIDSQUARE:8>IO91wm12 <BAND:4>70CM <MY_GRIDSQUARE:6>em13na <EOR>\n"
         "<CALL:4>G4XY <GRIDSQUARE:6>IO91WM <FREQ:5>10368 <EOR>\n",
         {"FN31PR W1AW Hiram|6m 2m |", "FN42 K1ABC |220 |", "IO91WM G4XY |10G |70cm "},
         {"N0GRD@8: no grid", "N0BAD@9: grid \"ZZ99\" is no locator"},
         "EM13NA"},
        {"adif without header, Windows-1252 name, CR LF, data type in the tag, frequency beyond the bands",
         LogFormat::Adi,
         Crlf("<CALL:5>DL1AB <GRIDSQUARE:6>JO62QM <NAME:4:S>J\xF6rg <BAND:4>23cm <EOR>\n"
              "<CALL:5>DL1AB <GRIDSQUARE:6>JO62QM <FREQ:3>600 <EOR>\n"),
         {"JO62QM DL1AB J\xC3\xB6rg||23cm "},
         {"DL1AB@2: frequency 600 MHz is in no band; added without a band"},
         ""},
        {"adx: UTF-8, entities, comments, header fields, fields out of order",
         LogFormat::Adx,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- by hand -->\n<ADX>\n <HEADER><ADIF_VER>3.1.0</ADIF_VER></HEADER>\n"
         " <RECORDS>\n  <RECORD><BAND>6m</BAND><CALL>f6abc</CALL><NAME>Andr\xC3\xA9 &amp; co</NAME>"
         "<GRIDSQUARE>JN18</GRIDSQUARE><MY_GRIDSQUARE>JO20</MY_GRIDSQUARE><APP_X_Y TYPE=\"S\">z</APP_X_Y></RECORD>\n"
         "  <RECORD><CALL>F6ABC</CALL><GRIDSQUARE>JN18</GRIDSQUARE><BAND>2m</BAND></RECORD>\n"
         "  <RECORD><CALL>F1NOG</CALL><BAND>2m</BAND><GRIDSQUARE/></RECORD>\n"
         " </RECORDS>\n</ADX>\n",
         {"JN18 F6ABC Andr\xC3\xA9 & co|6m 2m |"},
         {"F1NOG@8: no grid"},
         "JO20"},
        {"cabrillo: VHF QSO lines, designators and kHz, header tags, grid locator, X-QSO",
         LogFormat::Cabrillo,
         Crlf("START-OF-LOG: 3.0\nCALLSIGN: W1AW\nCONTEST: ARRL-VHF-JUN\ncategory-operator: SINGLE-OP\n"
              "GRID-LOCATOR: FN31\nX-MY-NOTE: anything\n"
              "QSO:    50 PH 2024-06-08 1800 W1AW FN31 K1ABC FN42\n"
              "QSO:   144 PH 2024-06-08 1805 W1AW FN31 k1abc fn42\n"
              "QSO:   222 CW 2024-06-08 1810 W1AW FN31 W2XYZ FN20\n"
              "QSO:   10G PH 2024-06-08 1815 W1AW FN31 W2XYZ FN20\n"
              "QSO:   432 PH 2024-06-08 1820 W1AW FN31 N1NOG\n"
              "QSO: 28400 PH 2024-06-08 1825 W1AW FN31 K2HF FN30 1\n"
              "X-QSO:  50 PH 2024-06-08 1830 W1AW FN31 K3X FN10\n"
              "END-OF-LOG:\n"),
         {"FN42 K1ABC |6m 2m |", "FN20 W2XYZ |220 10G |", "FN30 K2HF ||10m "},
         {"N1NOG@11: no grid", "K3X@13: X-QSO, not counted in the log"},
         "FN31"},
        {"edi: own locator, band from the header, remarks, duplicate, 4-character locator",
         LogFormat::Edi,
         "[REG1TEST;1]\nTName=Test Contest\nTDate=20240601;20240602\nPCall=DL0AA\nPWWLo=jo62qm\nPBand=1,3 GHz\n"
         "[Remarks]\nanything [at all]\n[QSORecords;4]\n"
         "240601;1400;OK1KZ;1;59;001;59;001;;JO70FD;300;;N;N;\n"
         "240601;1410;ok1kz;1;59;002;59;002;;jo70fd;300;;;;\n"
         "240601;1420;OK2NO;1;59;003;59;003;;;0;;;;\n"
         "240601;1430;SP1D;1;59;004;59;004;;JO73;0;;;;D\n"
         "[END;DL0AA]\n",
         {"JO70FD OK1KZ ||23cm "},
         {"OK2NO@12: no grid", "SP1D@13: duplicate contact, not counted"},
         "JO62QM"},
    };
    return cases;
}

TEST(LogImport, ReadsEachFormatIntoRows)
{
    for (const Accepted& c : AcceptedLogs()) {
        SCOPED_TRACE(c.title);
        const LogImport log = logs::ParseLog(c.file, c.format);
        EXPECT_EQ(Shown(log), c.rows);
        EXPECT_EQ(SkippedText(log), c.skipped);
        EXPECT_EQ(log.ownLocator, c.ownLocator);
        for (const StationRow& row : log.rows)
            EXPECT_FALSE(geo::CheckGrid(row.grid).invalid) << row.grid;
    }
}

TEST(LogImport, RefusesMalformedFilesNamingTheLine)
{
    struct Refused {
        LogFormat format;
        std::string file;
        std::string message;
    };
    const std::vector<Refused> cases = {
        {LogFormat::Adi, "<CALL:4>W1AW <GRIDSQUARE:6>FN31PR <EOR>\n<CALL:9>K1AB", "Line 2: field CALL is 9 characters long, beyond the end of the file"},
        {LogFormat::Adi, "h\n<EOH>\n\n<CALL:4>W1AW <QSO_DATE:8>20230229 <EOR>", "Line 4: bad date \"20230229\""},
        {LogFormat::Adi, "<CALL:x>W1AW <EOR>", "Line 1: field CALL has a bad length"},
        {LogFormat::Adi, "<CALL:4>W1AW\n<EOX>", "Line 2: unknown tag <EOX>"},
        {LogFormat::Adi, "<CALL:4>W1AW <BAND:3>7cm <EOR>", "Line 1: unknown band \"7cm\""},
        {LogFormat::Adi, "header without end <ADIF_VER:5>3.1.0\n", "Line 2: the header has no <EOH>"},
        {LogFormat::Adi, "<CALL:4>W1AW <NAME:1>\x81 <EOR>", "Line 1: a byte that is no Windows-1252 character"},
        {LogFormat::Adx, "<ADX><RECORDS>\n<RECORD><CALL>W1AW</CALL>\n", "Line 3: the file ends inside <RECORD> (cut short)"},
        {LogFormat::Adx, "<ADX><RECORDS>\n<RECORD><CALL>W1AW</CALL><GRIDSQUARE>FN31</GRIDSQUARE><NAME>a&#1;b</NAME></RECORD></RECORDS></ADX>", "Line 2: a control character inside a call sign, name or comment"},
        {LogFormat::Adx, "<ADX><RECORDS><RECORD><CALL>W1AW</CALL><GRIDSQUARE>FN31</GRIDSQUARE>\n<NAME>J\xFCrgen</NAME></RECORD></RECORDS></ADX>", "Line 2: text that is not UTF-8"},
        {LogFormat::Adi, "<CALL:4>W1AW <GRIDSQUARE:4>FN31\n<NAME:3>a\x01b <EOR>", "Line 1: a control character inside a call sign, name or comment"},
        {LogFormat::Adi, "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <COMMENT:4>a\r\nb <EOR>", "Line 1: a control character inside a call sign, name or comment"},
        {LogFormat::Cabrillo, "START-OF-LOG: 3.0\nQSO: 50 PH 2024-06-08 1800 W1AW FN31 K1\x02" "C FN42\nEND-OF-LOG:\n", "Line 2: a control character inside a call sign, name or comment"},
        {LogFormat::Edi, "[REG1TEST;1]\nPBand=144 MHz\n[QSORecords;1]\n240601;1400;OK1\x7F\x1BZ;1;59;001;59;001;;JO70FD;300;;N;N;\n", "Line 4: a control character inside a call sign, name or comment"},
        {LogFormat::Adx, "<ADX><RECORDS><RECORD><CALL>W1AW</NAME></RECORD></RECORDS></ADX>", "Line 1: </NAME> closes no open element"},
        {LogFormat::Adx, "<ADX><RECORDS></></RECORDS></ADX>", "Line 1: a malformed tag"},
        {LogFormat::Cabrillo, "START-OF-LOG: 3.0\nQSO: 50 PH 2024-06-08 1800 W1AW FN31 K1ABC FN42\n", "Line 2: no END-OF-LOG: (the file is cut short)"},
        {LogFormat::Cabrillo, "START-OF-LOG: 3.0\nCONTESTX: VHF\nEND-OF-LOG:\n", "Line 2: unknown header \"CONTESTX:\""},
        {LogFormat::Cabrillo, "START-OF-LOG: 3.0\nQSO: 50 PH 2024-13-08 1800 W1AW FN31 K1ABC FN42\nEND-OF-LOG:\n", "Line 2: bad date \"2024-13-08\""},
        {LogFormat::Edi, "[REG1TEST;1]\nPBand=144 MHz\n[QSORecords;2]\n240601;1400;OK1KZ;1;59;001;59;001;;JO70FD;300;;N;N;\n", "Line 4: 2 contacts announced, 1 found (the file is cut short)"},
        {LogFormat::Edi, "[REG1TEST;1]\nnot a header\n", "Line 2: unknown header line \"not a header\""},
        {LogFormat::Edi, "[REG1TEST;1]\n[QSORecords;1]\n241301;1400;OK1KZ;1;59;001;59;001;;JO70FD;300;;N;N;\n", "Line 3: bad date \"241301\""},
        {LogFormat::Edi, "TName=x\n", "Line 1: not an EDI log (no [REG1TEST;1])"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            logs::ParseLog(c.file, c.format);
            ADD_FAILURE() << "accepted";
        } catch (const LogError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// A file that is UTF-8 throughout is read as UTF-8, with or without the mark,
// any other as Windows-1252; header texts never refuse a file; names the
// station file cannot hold come in with the closest Latin letters, reported.
TEST(LogImport, ReadsUtf8AndWindows1252AndFitsNamesToTheStationFile)
{
    const std::string ediBody = "[QSORecords;1]\n240601;1400;OK1KZ;1;59;001;59;001;;JO70FD;300;;N;N;\n[END;]\n";
    struct Case {
        const char* title;
        LogFormat format;
        std::string file;
        std::string rows;     // the rows as Show() gives them, one after the other
        std::string changed;  // the report of changed names
    };
    const std::vector<Case> cases = {
        {"edi, UTF-8 without the mark, Cyrillic header", LogFormat::Edi,
         "[REG1TEST;1]\nPClub=\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE\nPBand=144 MHz\n[Remarks]\n\xD0\x9F\xD1\x80\xD0\xB8\n" + ediBody,
         "JO70FD OK1KZ |2m |", ""},
        {"edi, UTF-8 with the mark, Cyrillic header", LogFormat::Edi,
         "\xEF\xBB\xBF[REG1TEST;1]\nPClub=\xD0\xA0\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE\nPBand=144 MHz\n" + ediBody,
         "JO70FD OK1KZ |2m |", ""},
        {"edi, a byte Windows-1252 leaves out, in the header", LogFormat::Edi,
         "[REG1TEST;1]\nPClub=\x81\x8D\nPBand=144 MHz\n" + ediBody, "JO70FD OK1KZ |2m |", ""},
        {"adif, UTF-8 without the mark", LogFormat::Adi,
         "<CALL:5>DL1AB <GRIDSQUARE:4>JO62 <NAME:15>J\xC3\xBCrgen M\xC3\xBCller <BAND:2>2m <EOR>\n",
         "JO62 DL1AB J\xC3\xBCrgen M\xC3\xBCller|2m |", ""},
        {"adif, Windows-1252", LogFormat::Adi,
         "<CALL:5>DL1AB <GRIDSQUARE:4>JO62 <NAME:13>J\xFCrgen M\xFCller <BAND:2>2m <EOR>\n",
         "JO62 DL1AB J\xC3\xBCrgen M\xC3\xBCller|2m |", ""},
        {"adif, header in another encoding than the records", LogFormat::Adi,
         "\x81\xD0 by hand <EOH>\n<CALL:5>DL1AB <GRIDSQUARE:4>JO62 <NAME:4>J\xF6rg <EOR>\n",
         "JO62 DL1AB J\xC3\xB6rg||", ""},
        {"adif, a call of a no-break space only: no row", LogFormat::Adi,
         "<CALL:1>\xA0 <GRIDSQUARE:4>FN31 <EOR>\n", "", ""},
        {"adif, Cyrillic transliterated", LogFormat::Adi,
         "<CALL:5>UA3AB <GRIDSQUARE:4>KO85 <NAME:19>\xD0\xAE\xD1\x80\xD0\xB8\xD0\xB9 \xD0\x96\xD1\x83\xD0\xBA\xD0\xBE\xD0\xB2 <BAND:2>2m <EOR>\n",
         "KO85 UA3AB Yuriy Zhukov|2m |", "UA3AB@1: name \"\xD0\xAE\xD1\x80\xD0\xB8\xD0\xB9 \xD0\x96\xD1\x83\xD0\xBA\xD0\xBE\xD0\xB2\" imported as \"Yuriy Zhukov\""},
        {"adif, a Cyrillic letter in a call comes in upper case", LogFormat::Adi,
         "<CALL:5>K1L\xD0\xBA <GRIDSQUARE:4>KO85 <BAND:2>2m <EOR>\n", "KO85 K1LK |2m |",
         "K1LK@1: characters the station file cannot hold replaced"},
        {"adx, accents kept where Windows-1252 has them, the rest dropped, ? last", LogFormat::Adx,
         "<ADX><RECORDS><RECORD><CALL>SP1A</CALL><GRIDSQUARE>JO73</GRIDSQUARE>"
         "<NAME>\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xE2\x98\x85</NAME></RECORD></RECORDS></ADX>",
         "JO73 SP1A Lukasz Z\xC3\xB3lc ?||", "SP1A@1: name \"\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 \xE2\x98\x85\" imported as \"Lukasz Z\xC3\xB3lc ?\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        LogImport log;
        ASSERT_NO_THROW(log = logs::ParseLog(c.file, c.format));
        std::string rows;
        for (const std::string& row : Shown(log))
            rows += row;
        EXPECT_EQ(rows, c.rows);
        std::string changed;
        for (const logs::Skipped& s : log.skipped)
            if (s.kind == logs::SkipKind::NameChanged)
                changed += s.call + "@" + std::to_string(s.line) + ": " + s.why;
        EXPECT_EQ(changed, c.changed);
    }
}

TEST(LogImport, BandsOfColumnHeaders)
{
    const std::pair<const char*, const char*> cases[] = {
        {"6 Mtrs", "6m"},     {"2 Mtrs", "2m"},   {"220 Mhz", "1.25m"}, {"10 Ghz", "3cm"},  {"432 Mhz", "70cm"},
        {"1296 Mhz", "23cm"}, {"1,2 GHz", "23cm"}, {"70 cm", "70cm"},    {"23cm", "23cm"},  {"1.25 Mtrs", "1.25m"},
        {"903 MHz", "33cm"},  {"24 GHz", "1.25cm"}, {"Other1", ""},      {"Notes", ""},     {"7 cm", ""},
        {"Distance / Azimuth", ""}, {"100 MHz", ""}, {"", ""}};
    for (const auto& [header, band] : cases)
        EXPECT_EQ(logs::BandOfHeader(header), band) << header;
}

TEST(LogImport, DetectsTheFormatByContentsAndName)
{
    EXPECT_EQ(logs::DetectFormat("[REG1TEST;1]\n", "x.log"), LogFormat::Edi);
    EXPECT_EQ(logs::DetectFormat("START-OF-LOG: 3.0\n", "x.log"), LogFormat::Cabrillo);
    EXPECT_EQ(logs::DetectFormat("<?xml version=\"1.0\"?><ADX>", "x.xml"), LogFormat::Adx);
    EXPECT_EQ(logs::DetectFormat("anything", "x.ADI"), LogFormat::Adi);
    EXPECT_EQ(logs::DetectFormat("<call:4>W1AW<eor>", "x.txt"), LogFormat::Adi);
    EXPECT_THROW(logs::DetectFormat("GRID,CALL\n", "x.csv"), LogError);
}

TEST(LogImport, AdifExportReadsBackAsTheSameRows)
{
    StationRow a;
    a.grid = "FN31PR";
    a.call = "W1AW";
    a.name = "Andr\xC3\xA9 <Ltd>";  // a '<' inside a field is data, not a tag
    a.marks = {true, true, false, true};
    a.otherBands = {"70cm", "23cm"};
    StationRow b;
    b.grid = "JO62";
    b.call = "DL1AB";
    StationRow c;
    c.grid = "IO91WM";
    c.call = "G4XY";
    c.name = "\xE2\x82\xAC";
    c.marks = {false, false, true, false};
    const std::vector<StationRow> rows = {a, b, c};
    const std::string adif = logs::AdiText(rows);
    const LogImport back = logs::ParseAdi(adif);
    EXPECT_EQ(Shown(back), Shown(LogImport{rows, {}, {}}));
    EXPECT_TRUE(back.skipped.empty());
    EXPECT_NE(adif.find("<NAME:11>Andr\xE9 <Ltd>"), std::string::npos);  // lengths count Windows-1252 characters
}

TEST(LogImport, BandsOfFrequencies)
{
    const std::pair<double, const char*> cases[] = {
        {50.125, "6m"}, {144.3, "2m"}, {222.1, "1.25m"}, {10368.1, "3cm"}, {432.1, "70cm"}, {1296.2, "23cm"},
        {14.2, "20m"}, {49.9, ""}, {148.01, ""}};
    for (const auto& [mhz, band] : cases)
        EXPECT_EQ(logs::BandOfMHz(mhz), band) << mhz;
}

}  // namespace
