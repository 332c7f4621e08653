// Long table operations: past the dialog's delay a progress dialog with a
// Cancel button appears, and Cancel leaves a consistent table and whole files.
// The delays are set to nothing here, so the dialog comes at the first look
// at the clock and the test cancels it at once.
#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "platform/cp1252.h"
#include "platform/progress.h"
#include "stations/exports.h"
#include "stations/gssheet.h"
#include "stations/importlog.h"
#include "stations/stationfile.h"
#include "support/forms_fixture.h"

#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// 14 columns: a header, then `stations` rows with grids and "old" distances.
QByteArray StationFile(int stations)
{
    const int rows = stations + 1;
    QByteArray bytes = "14\r\n" + QByteArray::number(rows) + "\r\n";
    for (int c = 0; c < 14; ++c)
        for (int r = 0; r < rows; ++r) {
            if (r == 0)
                bytes += "H" + QByteArray::number(c);
            else if (c == 0)
                bytes += QStringLiteral("EM%1%2%3")
                             .arg((r * 7) % 100, 2, 10, QLatin1Char('0'))
                             .arg(QChar('A' + r % 24))
                             .arg(QChar('A' + (r / 24) % 24))
                             .toLatin1();
            else if (c == 1)
                bytes += "W" + QByteArray::number(r);
            else if (c == 3)
                bytes += "old";
            bytes += "\r\n";
        }
    return bytes;
}

class LongOperations : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        platform::Progress::SetTimings(0, 0);
        WriteFile("stations.txt", StationFile(3000));
        Start();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        ConfigForm1->Label2->setText("EM13NA");
    }
    void TearDown() override
    {
        platform::Progress::SetTimings(500, 40);
        stations::SetExportChooser({});
        stations::SetImportQuestions({});
        FormsTest::TearDown();
    }

    platform::StringGrid& Table() { return *gridspreadsheet->StringGrid1; }

    // Runs `action`, pressing Cancel on the first progress dialog (whose label
    // starts with `stage`, when given); says whether one came.
    bool CancelDuring(const std::function<void()>& action, const QString& stage = {})
    {
        bool seen = false;
        cancelledAt.clear();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen || !dialog->labelText().startsWith(stage))
                return;
            seen = true;
            cancelledAt = dialog->labelText();
            EXPECT_EQ(dialog->windowTitle(), "Bearing/Distance");
            QPushButton* cancel = dialog->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), "Cancel");
            cancel->click();
        });
        poll.start(0);
        action();
        poll.stop();
        return seen;
    }

    QString cancelledAt;  // the label of the dialog cancelled last
};

TEST_F(LongOperations, CancelledCalculateKeepsTheRowsDone)
{
    const int widthBefore = Table().ColWidths(3);
    ASSERT_TRUE(CancelDuring([] { gridspreadsheet->Button6->click(); }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    int done = 1;
    while (done < Table().RowCount() && Table().Cells(3, done) != "old")
        ++done;
    EXPECT_GT(done, 1);
    EXPECT_LT(done, 3000);
    for (int r = done; r < Table().RowCount(); ++r)
        ASSERT_EQ(Table().Cells(3, r), "old") << r;
    EXPECT_TRUE(Table().Cells(3, done - 1).endsWith("°"));
    EXPECT_EQ(gridspreadsheet->SummaryLabel->text(), "");  // no summary of part of the table
    // The main window shows the last station calculated; widths are not fitted.
    EXPECT_EQ(Form1->Edit6->text(), Table().Cells(0, done - 1));
    EXPECT_EQ(Table().ColWidths(3), widthBefore);

    // Cancelled two-way matrix: the pairs done, the rest as before.
    gridspreadsheet->CheckBox2->click();
    const QString untouched = Table().Cells(13, 2999);
    ASSERT_TRUE(CancelDuring([] { gridspreadsheet->Button5->click(); }));
    EXPECT_EQ(Table().Cells(1, 1), "0");  // the diagonal
    EXPECT_TRUE(Table().Cells(1, 2).endsWith("°"));
    EXPECT_EQ(Table().Cells(13, 2999), untouched);
}

TEST_F(LongOperations, CancelledLoadSortAndSavesChangeNothing)
{
    WriteFile("other.txt", StationFile(2000));
    WriteFile("old.csv", "old bytes");
    const QByteArray stationFile = FileBytes("stations.txt");
    const platform::StringTable before = Table().Table();
    const quint64 revision = Table().Revision();
    struct Case {
        const char* what;
        std::function<void()> action;
        QString stage = {};  // the stage to cancel in
    };
    const Case cases[] = {
        {"Load", [] {
             gridspreadsheet->Edit2->setText("other.txt");
             gridspreadsheet->Button14->click();
             gridspreadsheet->Edit2->setText("stations.txt");
         }},
        {"Sort Grid", [] { gridspreadsheet->Button7->click(); }},
        {"Sort Call", [] { gridspreadsheet->Button8->click(); }},
        {"Save", [] { gridspreadsheet->Button1->click(); }},
        {"Find", [] {
             gridspreadsheet->Edit4->setText("NOBODY");
             gridspreadsheet->Button9->click();
         }},
        {"Import", [this] {
             QByteArray adif = "contest log\n<EOH>\n";
             for (int i = 0; i < 3000; ++i)
                 adif += QStringLiteral("<CALL:6>W%1<GRIDSQUARE:6>FN20AA<BAND:2>2m<EOR>\n")
                             .arg(10000 + i)
                             .toLatin1();
             WriteFile("big.adi", adif);
             stations::SetImportQuestions({
                 [this](QWidget*, const QString&) { return Path("big.adi"); },
                 [](QWidget*) { return 1; },  // replace
                 [](QWidget*, const QString&) { return true; },
                 [](QWidget*, const QString& report) { ADD_FAILURE() << report.toStdString(); },
             });
             gridspreadsheet->Import1->trigger();
         }, QStringLiteral("Reading the log")},  // the parse itself is covered
        {"Export", [this] {
             stations::SetExportChooser([this](QWidget*, const stations::ExportTarget&) {
                 return std::optional<stations::ExportTarget>({Path("old.csv"), stations::ExportFormat::CommaText});
             });
             gridspreadsheet->Export1->trigger();
         }},
        // Cancel while the .xlsx archive is packed: no file, the old one whole.
        {"Export .xlsx", [this] {
             stations::SetExportChooser([this](QWidget*, const stations::ExportTarget&) {
                 return std::optional<stations::ExportTarget>({Path("old.csv"), stations::ExportFormat::Xlsx});
             });
             gridspreadsheet->Export1->trigger();
         }, QStringLiteral("Packing")},
    };
    for (const Case& c : cases) {
        Table().SetCells(1, 1, "W1");  // edited, so that Save writes
        EXPECT_TRUE(CancelDuring(c.action, c.stage)) << c.what;
        EXPECT_TRUE(messages.isEmpty()) << c.what << ": " << messages.join('|').toStdString();
        EXPECT_EQ(Table().Table().cells, before.cells) << c.what;
        EXPECT_EQ(Table().Revision(), revision) << c.what;
        EXPECT_EQ(FileBytes("stations.txt"), stationFile) << c.what;
        EXPECT_EQ(FileBytes("old.csv"), "old bytes") << c.what;
        // No half-written file left behind.
        EXPECT_EQ(QDir(Path(".")).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList()) << c.what;
    }
    EXPECT_NE(gridspreadsheet->Label6->text(), "         NOT    FOUND                     ");
}

TEST_F(LongOperations, QuickOperationsShowNoDialog)
{
    platform::Progress::SetTimings(500, 40);
    WriteFile("stations.txt", StationFile(20));
    gridspreadsheet->Button14->click();
    EXPECT_FALSE(CancelDuring([] { gridspreadsheet->Button6->click(); }));
    EXPECT_NE(Table().Cells(3, 20), "old");
}

}  // namespace
