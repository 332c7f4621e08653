// Small hand-written logs of each format, read into station rows.
#include "logs/logimport.h"

#include "geo/locator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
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

// `parse` refuses its file with exactly `message`.
template <class Parse>
void ExpectRefused(Parse parse, const std::string& message)
{
    try {
        parse();
        ADD_FAILURE() << "accepted";
    } catch (const LogError& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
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
        {LogFormat::Adi, "<CALL:4>W1AW\n<BAND:3>7cm\n<EOR>", "Line 3: unknown band \"7cm\""},
        {LogFormat::Adi, "<CALL:4>W1AW <EOR>\n<CALL:4>K1AB\n\n<QSO_DATE:8>20230229 <EOR>", "Line 4: bad date \"20230229\""},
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
        ExpectRefused([&] { logs::ParseLog(c.file, c.format); }, c.message);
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
        {"adif, a call in either case of a letter Windows-1252 has is one station", LogFormat::Adi,
         "<CALL:7>OZ1\xC3\x98\xC3\x98 <GRIDSQUARE:4>JO65 <BAND:2>2m <EOR>\n"
         "<CALL:7>oz1\xC3\xB8\xC3\xB8 <GRIDSQUARE:4>JO65 <BAND:4>70cm <EOR>\n",
         "JO65 OZ1\xC3\x98\xC3\x98 |2m |70cm ", ""},
        {"adif, Greek, Japanese and Korean names transliterated", LogFormat::Adi,
         "<CALL:5>SV1AB <GRIDSQUARE:4>KM17 <NAME:10>\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82 <EOR>\n"
         "<CALL:5>JA1AB <GRIDSQUARE:4>PM95 <NAME:16>\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0 \xE5\xB1\xB1\xE7\x94\xB0 <EOR>\n"
         "<CALL:5>HL1AB <GRIDSQUARE:4>PM37 <NAME:9>\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98 <EOR>\n",
         "KM17 SV1AB Nikos||PM95 JA1AB yamada shan tian||PM37 HL1AB gimcheolsu||",
         "SV1AB@1: name \"\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82\" imported as \"Nikos\""
         "JA1AB@2: name \"\xE3\x82\x84\xE3\x81\xBE\xE3\x81\xA0 \xE5\xB1\xB1\xE7\x94\xB0\" imported as \"yamada shan tian\""
         "HL1AB@3: name \"\xEA\xB9\x80\xEC\xB2\xA0\xEC\x88\x98\" imported as \"gimcheolsu\""},
        {"adif, a letter and its combining accent become the one Windows-1252 letter", LogFormat::Adi,
         "<CALL:4>F1AB <GRIDSQUARE:4>JN18 <NAME:7>Rene\xCC\x81" "e <EOR>\n", "JN18 F1AB Ren\xC3\xA9" "e||",
         "F1AB@1: name \"Rene\xCC\x81" "e\" imported as \"Ren\xC3\xA9" "e\""},
        {"adif, Ukrainian letters", LogFormat::Adi,
         "<CALL:5>UR5AB <GRIDSQUARE:4>KN29 <NAME:10>\xD0\x84\xD0\xB2\xD0\xB3\xD0\xB5\xD0\xBD <EOR>\n",
         "KN29 UR5AB Evgen||", "UR5AB@1: name \"\xD0\x84\xD0\xB2\xD0\xB3\xD0\xB5\xD0\xBD\" imported as \"Evgen\""},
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

// Real files that are a little off the letter of ADIF are read: a header of
// fields, application fields anywhere, fields after the last record.
TEST(LogImport, ReadsAdifAsWritersBendIt)
{
    struct Case {
        const char* title;
        std::string file;
        std::vector<std::string> rows;
        std::vector<std::string> report;
        std::string ownLocator;
    };
    const std::vector<Case> cases = {
        {"a header of fields, the first a tag: not a record, its texts not checked",
         "<ADIF_VERS:3>2.2 <PROGRAMID:4>test <MY_GRIDSQUARE:4>AA00 <QSO_DATE:4>soon\n<EOH>\n"
         "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <BAND:2>2m <EOR>\n",
         {"FN31 W1AW |2m |"}, {}, ""},
        {"a marker tag after the last record, bare application tags inside one",
         "Report\n<eoh>\n<CALL:4>W1AW <APP_X_FLAG> <GRIDSQUARE:4>FN31 <EOR>\n<APP_LoTW_EOF>\n", {"FN31 W1AW ||"}, {}, ""},
        {"an application field with a length that is no number",
         "<CALL:4>W1AW <APP_X_NOTE:many>text <GRIDSQUARE:4>FN31 <EOR>\n", {"FN31 W1AW ||"}, {}, ""},
        {"fields after the last record without a call: nothing to say",
         "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <EOR>\n<APP_X_COUNT:1>1 <QSO_DATE:8>20240101\n", {"FN31 W1AW ||"}, {}, ""},
        {"fields after the last record with a call: no contact, said",
         "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <EOR>\n<call:5>k1abc <GRIDSQUARE:4>FN42", {"FN31 W1AW ||"},
         {"K1ABC@2: fields after the last <EOR>, no contact; ignored"}, ""},
        {"a file of one record without its <EOR>",
         "<CALL:4>W1AW <GRIDSQUARE:6>FN31PR <MY_GRIDSQUARE:4>FN42", {},
         {"W1AW@1: fields after the last <EOR>, no contact; ignored"}, ""},
        {"a header of fields with leading blank lines",
         "\r\n<ADIF_VER:5>3.1.0 <EOH>\r\n<CALL:4>W1AW <GRIDSQUARE:4>FN31 <MY_GRIDSQUARE:4>FN42 <EOR>\r\n",
         {"FN31 W1AW ||"}, {}, "FN42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        LogImport log;
        ASSERT_NO_THROW(log = logs::ParseAdi(c.file));
        EXPECT_EQ(Shown(log), c.rows);
        EXPECT_EQ(SkippedText(log), c.report);
        EXPECT_EQ(log.ownLocator, c.ownLocator);
    }

    // What stays refused: an <EOH> inside a record after the first one, a
    // tag of no application that we do not know, another field's bad length.
    const std::pair<std::string, std::string> refused[] = {
        {"<CALL:4>W1AW <GRIDSQUARE:4>FN31 <EOR>\n<CALL:4>K1AB\n<EOH>\n", "Line 3: <EOH> inside a record"},
        {"<CALL:4>W1AW <LOTW_EOF> <EOR>", "Line 1: unknown tag <LOTW_EOF>"},
        {"<CALL:4>W1AW <NAME:many>x <EOR>", "Line 1: field NAME has a bad length"},
        {"<CALL:4>W1AW <APP_X:99>x <EOR>", "Line 1: field APP_X is 99 characters long, beyond the end of the file"},
    };
    for (const auto& [file, message] : refused) {
        SCOPED_TRACE(file);
        ExpectRefused([&] { logs::ParseAdi(file); }, message);
    }
}

// A tag's name is told the same way wherever it stands: with plenty of the
// file after it, and in the last bytes of the file, where less than sixteen
// remain to be read at once.
TEST(LogImport, TellsTagNamesInAnyCaseWhereverTheyStand)
{
    struct Case {
        const char* title;
        std::string record;
        std::string row;
        std::string ownLocator;
        std::string notes;  // the comment and Other1's text, "|" between
    };
    const std::vector<Case> cases = {
        {"every field the reader keeps, in mixed case",
         "<cAlL:4>w1aw <GridSquare:6>fn31pr <nAmE:5>Hiram <BaNd:2>6M <My_GridSquare:4>fn42 <QsO_dAtE:8>20240610 "
         "<CoMmEnT:2>hi <app_bdyuq_other1:3>abc <eOr>",
         "FN31PR W1AW Hiram|6m |", "FN42", "hi|abc"},
        {"a frequency in place of a band, names of fifteen and sixteen characters",
         "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <fReQ:7>144.200 <STATION_CALLSGN:4>K1AB <APP_X_SIXTEEN_CH:1>z <eor>",
         "FN31 W1AW |2m |", "", "|"},
        {"names that only look like known ones",
         "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <CALLS:2>xx <GRIDSQUAR:2>yy <BAND_RX:2>6m <APP_:0> <EOR>",
         "FN31 W1AW ||", "", "|"},
        {"a bare application tag and a name beyond ASCII",
         "<CALL:4>W1AW <App_Flag> <GRIDSQUARE:4>FN31 <N\xC3\x84ME:1>x <EOR>", "FN31 W1AW ||", "", "|"},
    };
    for (const Case& c : cases) {
        for (const std::string& after : {std::string(), std::string(40, ' ') + "\n"}) {
            SCOPED_TRACE(std::string(c.title) + (after.empty() ? ", at the end" : ", with more after"));
            LogImport log;
            ASSERT_NO_THROW(log = logs::ParseAdi("<EOH>\n" + c.record + after));
            ASSERT_EQ(Shown(log), std::vector<std::string>{c.row});
            EXPECT_EQ(log.ownLocator, c.ownLocator);
            EXPECT_EQ(log.rows[0].comment + "|" + log.rows[0].otherText, c.notes);
        }
    }
}

// The reader makes room for the contacts it guesses from the first records;
// a file whose later records are shorter holds more than it guessed.
TEST(LogImport, MergesEveryContactPastTheReadersGuess)
{
    std::string file = "<EOH>\n";
    auto contact = [&file](int station, const char* band, const std::string& comment) {
        file += "<CALL:" + std::to_string(std::to_string(station).size() + 2) + ">K" + std::to_string(station) +
                "X <GRIDSQUARE:4>FN" + std::to_string(10 + station % 90) + " <BAND:" +
                std::to_string(std::string(band).size()) + ">" + band;
        if (!comment.empty())
            file += " <COMMENT:" + std::to_string(comment.size()) + ">" + comment;
        file += " <EOR>\n";
    };
    for (int i = 0; i < 100; ++i)
        contact(i, "2m", std::string(400, 'c'));
    for (int i = 0; i < 30000; ++i)
        contact(i % 20000, i < 20000 ? "6m" : "70cm", "");
    const LogImport log = logs::ParseAdi(file);
    ASSERT_EQ(log.rows.size(), 20000u);
    int contacts = 0;
    for (std::size_t i = 0; i < log.rows.size(); ++i) {
        const StationRow& row = log.rows[i];
        contacts += row.contacts;
        ASSERT_EQ(row.call, "K" + std::to_string(i) + "X");
        EXPECT_EQ(row.marks[logs::k6m], true);
        EXPECT_EQ(row.marks[logs::k2m], i < 100);
        EXPECT_EQ(row.otherBands, (i < 10000 ? std::vector<std::string>{"70cm"} : std::vector<std::string>{}));
    }
    EXPECT_EQ(contacts, 30100);
}

// EDI writers spell the band in many ways; a bare number is MHz.
TEST(LogImport, EdiBandsAsWritersSpellThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"144", "2m"},         {"145 MHz", "2m"},    {"144 MHz", "2m"},   {"432 MHz", "70cm"}, {"435", "70cm"},
        {"1,3 GHz", "23cm"},   {"1.3 GHz", "23cm"},  {"1296", "23cm"},    {"23 cm", "23cm"},   {"2m", "2m"},
        {"50 MHz", "6m"},      {"70", "4m"},         {"2,3 GHz", "13cm"}, {"10 GHz", "3cm"},   {"24 GHz", "1.25cm"},
        {"1.2 GHz", "23cm"},   {"76 GHz", "4mm"},    {"3 cm", "3cm"},
    };
    for (const auto& [pband, band] : cases) {
        SCOPED_TRACE(pband);
        const std::string file = std::string("[REG1TEST;1]\nPBand=") + pband +
                                 "\n[QSORecords;1]\n240601;1400;OK1KZ;1;59;001;59;001;;JO70FD;300;;N;N;\n";
        LogImport log;
        ASSERT_NO_THROW(log = logs::ParseEdi(file));
        ASSERT_EQ(log.rows.size(), 1u);
        std::vector<std::string> bands = log.rows[0].otherBands;
        for (int b = 0; b < logs::kOther; ++b)
            if (log.rows[0].marks[std::size_t(b)])
                bands.push_back(logs::kColumnBands[b]);
        EXPECT_EQ(bands, std::vector<std::string>{band});
    }
    for (const char* pband : {"1.3", "banana", "100 MHz", "13"}) {
        SCOPED_TRACE(pband);
        ExpectRefused([&] { logs::ParseEdi(std::string("[REG1TEST;1]\nPBand=") + pband + "\n"); },
                      std::string("Line 2: unknown band \"") + pband + "\"");
    }
}

// The operator's locator is offered when the file names one place: its
// header, every record or line, or a square and a grid in it; a log sent
// from several places (a rover) offers none and names them.
TEST(LogImport, OwnLocatorOnlyWhenTheLogWasSentFromOnePlace)
{
    const std::string cabrilloStart = "START-OF-LOG: 3.0\n";
    struct Case {
        const char* title;
        LogFormat format;
        std::string file;
        std::string ownLocator;
        std::vector<std::string> sentFrom;
    };
    const std::vector<Case> cases = {
        {"cabrillo, every line sent from one grid, no header", LogFormat::Cabrillo,
         cabrilloStart + "QSO: 50 DG 2024-06-08 1800 VA2IW FN25 W2TTT EM80\n"
                         "QSO: 144 DG 2024-06-08 1801 VA2IW fn25 W2TTT EM80\nEND-OF-LOG:\n",
         "FN25", {}},
        {"cabrillo, a 6-character grid sent, the header's square agrees", LogFormat::Cabrillo,
         cabrilloStart + "GRID-LOCATOR: FN25\nQSO: 50 DG 2024-06-08 1800 VA2IW FN25BK W2TTT EM80\n"
                         "QSO: 144 DG 2024-06-08 1801 VA2IW FN25 K1ABC FN42\nEND-OF-LOG:\n",
         "FN25BK", {}},
        {"cabrillo rover, four grids, the X-QSO line not counted", LogFormat::Cabrillo,
         cabrilloStart + "QSO: 50 DG 2024-06-08 1800 VA2IW/R FN25 W2TTT EM80\n"
                         "QSO: 50 DG 2024-06-08 1900 VA2IW/R FN26 W2TTT EM80\n"
                         "QSO: 50 DG 2024-06-08 2000 VA2IW/R FN35 W2TTT EM80\n"
                         "QSO: 50 DG 2024-06-08 2100 VA2IW/R FN36 W2TTT EM80\n"
                         "QSO: 50 DG 2024-06-08 2110 VA2IW/R FN25 W2TTT EM80\n"
                         "X-QSO: 50 DG 2024-06-08 2200 VA2IW/R FN46 W2TTT EM80\nEND-OF-LOG:\n",
         "", {"FN25", "FN26", "FN35", "FN36"}},
        {"cabrillo, the header's grid differs from the lines'", LogFormat::Cabrillo,
         cabrilloStart + "GRID-LOCATOR: FN31\nQSO: 50 DG 2024-06-08 1800 VA2IW FN25 W2TTT EM80\nEND-OF-LOG:\n", "",
         {"FN31", "FN25"}},
        {"cabrillo, an HF exchange names no grid sent", LogFormat::Cabrillo,
         cabrilloStart + "GRID-LOCATOR: FN31\nQSO: 14000 CW 2024-06-08 1800 W1AW 599 001 K1ABC 599 002\nEND-OF-LOG:\n",
         "FN31", {}},
        {"adif, a rover's records from two grids", LogFormat::Adi,
         "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <MY_GRIDSQUARE:4>FN42 <EOR>\n"
         "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <MY_GRIDSQUARE:4>fn42 <EOR>\n"
         "<CALL:4>K1AB <GRIDSQUARE:4>FN31 <MY_GRIDSQUARE:6>FN43AB <EOR>\n",
         "", {"FN42", "FN43AB"}},
        {"adif, a record's MY_GRIDSQUARE that is no locator is passed over", LogFormat::Adi,
         "<CALL:4>W1AW <GRIDSQUARE:4>FN31 <MY_GRIDSQUARE:4>ZZ99 <EOR>\n"
         "<CALL:4>K1AB <GRIDSQUARE:4>FN31 <MY_GRIDSQUARE:4>FN42 <EOR>\n",
         "FN42", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        LogImport log;
        ASSERT_NO_THROW(log = logs::ParseLog(c.file, c.format));
        EXPECT_EQ(log.ownLocator, c.ownLocator);
        EXPECT_EQ(log.sentFrom, c.sentFrom);
    }
}

// The whole outcome of a log as a text: locators, rows, report.
std::string Outcome(const LogImport& log)
{
    std::ostringstream out;
    out << "own locator: " << (log.ownLocator.empty() ? "-" : log.ownLocator) << "\n";
    if (!log.sentFrom.empty()) {
        out << "sent from:";
        for (const std::string& grid : log.sentFrom)
            out << " " << grid;
        out << "\n";
    }
    out << "rows:\n";
    for (const StationRow& row : log.rows) {
        std::string bands;
        for (int b = 0; b < logs::kOther; ++b)
            if (row.marks[std::size_t(b)])
                bands += std::string(bands.empty() ? "" : " ") + logs::kColumnBands[b];
        for (const std::string& band : row.otherBands)
            bands += (bands.empty() ? "" : " ") + band;
        out << "  " << row.grid << " " << row.call << " \"" << row.name << "\" [" << bands << "] \"" << row.comment
            << "\" x" << row.contacts << "\n";
    }
    if (!log.skipped.empty())
        out << "report:\n";
    for (const logs::Skipped& s : log.skipped)
        out << "  " << (s.call.empty() ? "(no call)" : s.call) << ", line " << s.line << ": " << s.why << "\n";
    return out.str();
}

std::string ReadSample(const std::string& name)
{
    std::ifstream in(std::string(LOG_SAMPLES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One sample per kind of writer, in its own form with its quirks, beside the
// outcome expected from it (samples/README.md says which quirks).
TEST(LogImport, ReadsEachWritersSample)
{
    const char* const samples[] = {"contest-logger.adi", "weak-signal.adi", "logbook-service.adi",
                                   "confirmation-report.adi", "converter.adi", "edi-contest-logger.edi",
                                   "cabrillo-rover.log"};
    for (const char* name : samples) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadSample(name);
        const std::string expected = ReadSample(std::string(name) + ".expected");
        ASSERT_FALSE(bytes.empty());
        ASSERT_FALSE(expected.empty());
        try {
            EXPECT_EQ(Outcome(logs::ParseLog(bytes, logs::DetectFormat(bytes, name))), expected);
        } catch (const LogError& e) {
            ADD_FAILURE() << "refused: " << e.what();
        }
    }
}

}  // namespace
