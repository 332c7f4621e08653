// "Export..." as a user reaches it (the Table menu, Ctrl+E, the table's
// context menu), and every export read back by a real reader: Python's csv
// module, xlrd, openpyxl and LibreOffice in headless mode.
#include "platform/progress.h"
#include "stations/exports.h"
#include "stations/gssheet.h"
#include "stations/stationfile.h"
#include "support/forms_fixture.h"

#include <QCryptographicHash>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <optional>
#include <vector>

#ifndef READBACK_SCRIPT
#error "READBACK_SCRIPT names tests/stations/readback.py"
#endif

namespace {

using stations::ExportFormat;
using stations::ExportTarget;

// Rows as a reader returns them: trailing empty cells and rows left off.
using Rows = std::vector<QStringList>;

Rows Trimmed(const platform::StringGrid& table)
{
    Rows rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table.ColCount(); ++c)
            row << table.Cells(c, r);
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().isEmpty())
        rows.pop_back();
    return rows;
}

QByteArray RunReader(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(READBACK_SCRIPT)} + arguments);
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

Rows ReadBack(const QString& kind, const QString& path)
{
    Rows rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(RunReader({kind, path})).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows.push_back(cells);
    }
    return rows;
}

// LibreOffice converts the files to UTF-8 comma-separated text in `out`, in
// its own profile folder so that it meets no other instance.
void ConvertWithLibreOffice(const QStringList& files, const QString& out, const QString& profile)
{
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 QStringList{QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                             QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                             QStringLiteral("--outdir"), out} +
                     files);
    ASSERT_TRUE(office.waitForStarted(20000)) << "soffice (libreoffice-calc-nogui) is missing";
    ASSERT_TRUE(office.waitForFinished(180000));
    ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();
}

class StationExport : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        Start();
        chosen.reset();
        stations::SetExportChooser([this](QWidget*, const ExportTarget& proposed) -> std::optional<ExportTarget> {
            proposals.push_back(proposed);
            return chosen;
        });
    }
    void TearDown() override
    {
        stations::SetExportChooser({});
        FormsTest::TearDown();
    }

    platform::StringGrid& Table() { return *gridspreadsheet->StringGrid1; }

    void Fill(const Rows& rows, int cols)
    {
        for (const QStringList& row : rows)
            cols = std::max(cols, int(row.size()));
        platform::StringTable table(cols, int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                table.At(c, r) = rows[r][c];
        Table().Assign(std::move(table));
    }

    void Export(const QString& name, ExportFormat format)
    {
        chosen = ExportTarget{Path(name), format};
        gridspreadsheet->Export1->trigger();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    }

    std::optional<ExportTarget> chosen;
    std::vector<ExportTarget> proposals;
};

// Texts Windows-1252 holds: every format must bring them back unchanged.
const Rows kSample = {
    {"GRID", "EM13NA", "NAME", "Distance / Azimuth", "6 Mtrs"},
    {"JN18DU", "F5ABC", "Frédéric", "6,123.4 miles  45.0°", "yes"},
    {"em13kf", "W5\"Q\"", "Cost 5 €", "", "", "a, quoted comma"},
    {"", "", "  spaces kept  "},
    {"EM14NA", "K5XYZ", "°€é", "0"},
};

TEST_F(StationExport, EveryFormatReadsBackWithRealReaders)
{
    Fill(kSample, 14);
    Export("table.csv", ExportFormat::CommaText);
    Export("table.xls", ExportFormat::Xls);
    Export("table.xlsx", ExportFormat::Xlsx);
    // The same bytes as the designed comma-separated save and .xls export.
    QFile csv(Path("table.csv")), xls(Path("table.xls"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly) && xls.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), stations::CommaText(Table()));
    EXPECT_EQ(xls.readAll(), stations::XlsBytes(Table()));

    const Rows expected = Trimmed(Table());
    EXPECT_EQ(ReadBack("csv", Path("table.csv")), expected);
    EXPECT_EQ(ReadBack("xls", Path("table.xls")), expected);
    EXPECT_EQ(ReadBack("xlsx", Path("table.xlsx")), expected);

    // LibreOffice: the .xls and the .xlsx (renamed so their outputs differ).
    ASSERT_TRUE(QFile::copy(Path("table.xlsx"), Path("fromxlsx.xlsx")));
    ConvertWithLibreOffice({Path("table.xls"), Path("fromxlsx.xlsx")}, Path("office"), Path("office-profile"));
    EXPECT_EQ(ReadBack("lo-csv", Path("office/table.csv")), expected);
    EXPECT_EQ(ReadBack("lo-csv", Path("office/fromxlsx.csv")), expected);
}

TEST_F(StationExport, XlsxHoldsAnyCharacterAndFitsItsColumns)
{
    Rows rows = kSample;
    rows.push_back({"PM95VQ", "JA1XYZ", "日本 Ω 📡", "", "", "", "", "", "", "", "", "", "",
                    "a rather long note that needs a wide column"});
    Fill(rows, 14);
    Export("wide.xlsx", ExportFormat::Xlsx);
    EXPECT_EQ(ReadBack("xlsx", Path("wide.xlsx")), Trimmed(Table()));

    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "print(len(openpyxl.load_workbook(sys.argv[1]).worksheets), s.freeze_panes,"
        " s['A1'].font.b, s['A2'].font.b, s.column_dimensions['N'].width)\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, Path("wide.xlsx")});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList fields = QString::fromUtf8(python.readAllStandardOutput()).simplified().split(' ');
    ASSERT_EQ(fields.size(), 5) << python.readAllStandardError().toStdString();
    EXPECT_EQ(fields[0], "1");     // one sheet
    EXPECT_EQ(fields[1], "A2");    // the header row stays in view
    EXPECT_EQ(fields[2], "True");  // and is bold
    EXPECT_EQ(fields[3], "False");
    EXPECT_GE(fields[4].toDouble(), 43.0);  // the long note's 43 characters fit
}

TEST_F(StationExport, HundredThousandRowsOfXlsx)
{
    const int rows = 100001;
    platform::StringTable table(14, rows);
    for (int r = 0; r < rows; ++r) {
        table.At(0, r) = QStringLiteral("EM%1%2").arg(r % 100, 2, 10, QLatin1Char('0')).arg(QChar('A' + r % 24));
        table.At(1, r) = QStringLiteral("W%1ABC").arg(r % 10);
        if (r % 3 == 0)
            table.At(2, r) = QStringLiteral("Zoë %1").arg(r);
        if (r % 7 == 0)
            table.At(13, r) = QStringLiteral("°, €");
    }
    Table().Assign(std::move(table));
    Export("big.xlsx", ExportFormat::Xlsx);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    const Rows expected = Trimmed(Table());
    for (const QStringList& row : expected)
        hash.addData((row.join(QChar(0x1f)) + QChar(0x1e)).toUtf8());
    const QJsonObject read = QJsonDocument::fromJson(RunReader({"xlsx", Path("big.xlsx"), "--hash"})).object();
    EXPECT_EQ(read["rows"].toInt(), rows);
    EXPECT_EQ(read["sha256"].toString(), QString::fromLatin1(hash.result().toHex()));
}

TEST_F(StationExport, FolderAndFormatAreRemembered)
{
    Fill(kSample, 5);
    gridspreadsheet->Export1->trigger();  // the user cancels the dialog
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals[0].path, QDir::current().filePath("stations.csv"));
    EXPECT_EQ(proposals[0].format, ExportFormat::CommaText);
    EXPECT_FALSE(QFile::exists(Path("stations.csv")));

    ASSERT_TRUE(QDir(Path(".")).mkdir("lists"));
    Export("lists/contest.xlsx", ExportFormat::Xlsx);
    chosen.reset();
    gridspreadsheet->Export1->trigger();
    ASSERT_EQ(proposals.size(), 3u);
    EXPECT_EQ(proposals[2].path, QDir(Path("lists")).filePath("stations.xlsx"));
    EXPECT_EQ(proposals[2].format, ExportFormat::Xlsx);
    // In the settings, not in a file of the program's.
    QSettings settings(QStringLiteral("bdyuq"), QStringLiteral("bdyuq"));
    EXPECT_TRUE(settings.fileName().startsWith(Path("settings"))) << settings.fileName().toStdString();
    EXPECT_EQ(settings.value("export/format").toString(), "xlsx");
}

TEST_F(StationExport, RefusalsLeaveTheOldFileWhole)
{
    WriteFile("old.xls", "old bytes");
    WriteFile("old.csv", "old bytes");
    Fill({{"GRID"}, {"EM13NA", "SP9Ł"}}, 3);  // Windows-1252 has no Ł
    chosen = ExportTarget{Path("old.csv"), ExportFormat::CommaText};
    gridspreadsheet->Export1->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("cannot store")) << messages[0].toStdString();

    messages.clear();
    Table().SetCells(1, 1, "SP9L");
    Table().SetRowCount(65537);
    chosen = ExportTarget{Path("old.xls"), ExportFormat::Xls};
    gridspreadsheet->Export1->trigger();
    EXPECT_EQ(messages, QStringList({"The table has 65,537 rows; a .xls file holds at most 65,536. Nothing was written."}));
    for (const char* name : {"old.xls", "old.csv"}) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "old bytes") << name;
    }
}

// The real file dialog, reached from the keyboard.
TEST_F(StationExport, CtrlEOpensTheFileDialog)
{
    stations::SetExportChooser({});
    Fill(kSample, 5);
    gridspreadsheet->show();
    gridspreadsheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(gridspreadsheet));
    bool seen = false;
    QStringList filters, chosen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        filters = dialog->nameFilters();
        dialog->selectNameFilter(filters.value(2));
        // The name goes into the name box itself: selectFile() leaves the box
        // alone once it has the focus, which it gets in its own time. Until
        // the dialog reports the name, and as long as it stays open, again.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(Path("typed"));
        chosen = dialog->selectedFiles();
        if (chosen == QStringList{Path("typed")})
            static_cast<QDialog*>(dialog)->accept();
    });
    poll.start(10);
    QTest::keyClick(gridspreadsheet, Qt::Key_E, Qt::ControlModifier);
    poll.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(chosen, QStringList{Path("typed")});
    EXPECT_EQ(filters, QStringList({"Comma-separated text (*.csv)", "Excel 97-2003 sheet (*.xls)",
                                    "Excel workbook (*.xlsx)", "ADIF log (*.adi)"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(ReadBack("xlsx", Path("typed.xlsx")), Trimmed(Table()));
    // The entry sits in the menu bar and on the table's context menu.
    EXPECT_TRUE(gridspreadsheet->Table1->actions().contains(gridspreadsheet->Export1));
    EXPECT_TRUE(Table().actions().contains(gridspreadsheet->Export1));
    // The context menu is made from the table's actions, plus a station's own entries.
    EXPECT_EQ(Table().contextMenuPolicy(), Qt::CustomContextMenu);
}

}  // namespace
