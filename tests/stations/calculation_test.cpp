// Calculate and Calculate Reciprocal against the round trip through the main
// window's controls that they replace (boxes written, "Calculate G-G" run,
// labels read): the same cell texts byte for byte and the main window left
// the same, on generated tables with empty, short, lower-case, equal and
// unusable grids, in miles and kilometres, with a dot and a comma locale.
// Rows whose grid CheckGrid refuses get "Invalid grid" instead.
#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "geo/locator.h"
#include "platform/cp1252.h"
#include "stations/gssheet.h"
#include "support/forms_fixture.h"

#include <QLocale>

#include <random>
#include <vector>

namespace {

const QString kHome = QStringLiteral("EM13NA");

bool Usable(const QString& grid) { return !geo::CheckGrid(grid.toStdString()).invalid; }

// Column 0 of `stations` rows, every kind of grid a typed list holds.
QStringList Grids(int stations, unsigned seed)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const QStringList odd = {"", "EM13NA", "em13na", "EM13", "em13", "EM1", "ZZ99ZZ", "RR99XX", "EM13NA ", "12AB",
                             "EM13ÑA", "E", "AA00AA", "EM13NY"};
    QStringList grids;
    for (int i = 0; i < stations; ++i) {
        if (pick(10) == 0) {
            grids << odd[pick(int(odd.size()))];
            continue;
        }
        QString grid;
        grid += QChar('A' + pick(18));
        grid += QChar('A' + pick(18));
        grid += QChar('0' + pick(10));
        grid += QChar('0' + pick(10));
        if (pick(20) != 0) {
            grid += QChar('A' + pick(24));
            grid += QChar('A' + pick(24));
        }
        grids << (pick(15) == 0 ? grid.toLower() : grid);
    }
    return grids;
}

QByteArray StationFile(const QStringList& grids, int cols)
{
    const int rows = int(grids.size()) + 1;
    QByteArray bytes = QByteArray::number(cols) + "\r\n" + QByteArray::number(rows) + "\r\n";
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            QString text = c == 0 ? (r == 0 ? QStringLiteral("GRID") : grids[r - 1])
                                  : QStringLiteral("c%1r%2").arg(c).arg(r);
            platform::AppendWindows1252(text, bytes);
            bytes += "\r\n";
        }
    return bytes;
}

QString Upper(QString text)
{
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return text;
}

QStringList MainWindowState()
{
    TForm1* f = Form1;
    return {f->Edit1->text(), f->Edit2->text(), f->Edit3->text(),  f->Edit4->text(),  f->Edit5->text(),
            f->Edit6->text(), f->Edit9->text(), f->Edit10->text(), f->Label1->text(), f->Label2->text(),
            f->Label3->text(), f->Label5->text()};
}

// The old way for one pair: through the main window, as a click would.
QString RoundTrip(const QString& from, const QString& to, bool km)
{
    Form1->Edit5->setText(from);
    Form1->Edit6->setText(to);
    if (from == to || from.isEmpty() || to.isEmpty())
        return QStringLiteral("0");
    Form1->Button7Click();
    return (km ? Form1->Label3->text() : Form1->Label5->text()) + "  " + Form1->Label1->text();
}

struct Case {
    bool km;
    QLocale locale;
};

class StationCalculation : public FormsTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(GetParam().locale);
        FormsTest::SetUp();
    }
    void TearDown() override
    {
        FormsTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    platform::StringGrid& Table() { return *gridspreadsheet->StringGrid1; }
};

TEST_P(StationCalculation, CalculateGivesTheRoundTripsTexts)
{
    const QStringList grids = Grids(3000, 7);
    WriteFile("stations.txt", StationFile(grids, 14));
    Start();
    ConfigForm1->Label2->setText(kHome);
    gridspreadsheet->CheckBox1->setChecked(GetParam().km);
    gridspreadsheet->Button6Click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const QStringList fastState = MainWindowState();

    int compared = 0, invalid = 0;
    for (int r = 1; r <= grids.size(); ++r) {
        const QString station = Upper(grids[r - 1]);
        const QString& cell = Table().Cells(3, r);
        if (station != kHome && !station.isEmpty() && !Usable(station)) {
            Form1->Edit5->setText(kHome);
            Form1->Edit6->setText(station);
            EXPECT_EQ(cell, "Invalid grid") << r << " " << station.toStdString();
            ++invalid;
            continue;
        }
        ASSERT_EQ(cell, RoundTrip(kHome, station, GetParam().km)) << r << " " << station.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 2500);
    EXPECT_GT(invalid, 20);
    EXPECT_EQ(fastState, MainWindowState());
}

TEST_P(StationCalculation, ReciprocalGivesTheRoundTripsTexts)
{
    const QStringList grids = Grids(150, 11);
    WriteFile("stations.txt", StationFile(grids, 14));
    Start();
    gridspreadsheet->CheckBox1->setChecked(GetParam().km);
    gridspreadsheet->Button5Click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const QStringList fastState = MainWindowState();

    for (int c = 1; c < 14; ++c) {
        EXPECT_EQ(Table().Cells(c, 0), Upper(grids[c - 1]));
        for (int r = 1; r <= grids.size(); ++r) {
            const QString from = Upper(grids[r - 1]);
            const QString to = Upper(grids[c - 1]);
            const QString& cell = Table().Cells(c, r);
            if (from != to && !from.isEmpty() && !to.isEmpty() && (!Usable(from) || !Usable(to))) {
                Form1->Edit5->setText(from);
                Form1->Edit6->setText(to);
                EXPECT_EQ(cell, "Invalid grid") << c << "," << r;
                continue;
            }
            ASSERT_EQ(cell, RoundTrip(from, to, GetParam().km)) << c << "," << r;
        }
    }
    EXPECT_EQ(fastState, MainWindowState());
}

INSTANTIATE_TEST_SUITE_P(Units, StationCalculation,
                         ::testing::Values(Case{false, QLocale::c()}, Case{true, QLocale::c()},
                                           Case{false, QLocale(QLocale::German, QLocale::Germany)},
                                           Case{true, QLocale(QLocale::German, QLocale::Germany)}));

class StationCalculationStops : public FormsTest {
protected:
    platform::StringGrid& Table() { return *gridspreadsheet->StringGrid1; }
};

// The home grid's antipode gets the exact geodesic's text, the same as the
// round trip through the main window gives; the calculation goes on past it.
TEST_F(StationCalculationStops, AnAntipodalStationIsCalculatedAsTheRoundTripDoes)
{
    QLocale::setDefault(QLocale::c());
    const QStringList grids = {"EM13KF", "", "NF16NX", "EM14NA"};
    WriteFile("stations.txt", StationFile(grids, 4));
    Start();
    ConfigForm1->Label2->setText(kHome);
    gridspreadsheet->Button6->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const QStringList fastState = MainWindowState();
    QStringList cells;
    for (int r = 1; r <= 4; ++r)
        cells << Table().Cells(3, r);
    EXPECT_EQ(cells[0], "20.4 miles  314.8°");
    EXPECT_TRUE(cells[2].startsWith("12430.")) << cells[2].toStdString();  // half way round
    QStringList roundTrips;
    for (const QString& grid : grids)
        roundTrips << RoundTrip(kHome, grid, false);
    EXPECT_EQ(cells, roundTrips);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    RoundTrip(kHome, "EM14NA", false);
    EXPECT_EQ(fastState, MainWindowState());
}

}  // namespace
