#pragma once
// The station database window: the station table with each station's
// distance and azimuth from the home grid, its files, sorting, finding, the
// status line and the table as a drag source for the rover matrix. It
// computes nothing itself: every distance comes from the main window's
// grid-to-grid calculation.
#include "platform/stringgrid.h"
#include "ui_gssheet.h"

#include <QMainWindow>

#include <optional>
#include <vector>

class QCollator;

class Tgridspreadsheet : public QMainWindow, public Ui::Tgridspreadsheet {
    Q_OBJECT

public:
    explicit Tgridspreadsheet(QWidget* parent = nullptr);
    ~Tgridspreadsheet() override;

    void FormCreate();

    // Files and exports.
    void Button14Click();  // Load
    void Button1Click();   // Save
    void Button3Click();   // Save as *.xls (hidden)
    void Button2Click();   // Load2 (hidden): 151 rows whatever the file says
    void Button15Click();  // load3 (hidden): load without fitting widths
    void Button12Click();  // unconditional save (hidden)
    void Button13Click();  // comma-separated save (hidden)

    // Table operations.
    void Button6Click();   // Calculate
    void Button7Click();   // Sort Grid
    void Button8Click();   // Sort Call
    void Button10Click();  // Delete Rows (hidden; run by the sorts)
    void Button11Click();  // Add Row
    void Button9Click();   // Find
    void Button4Click();   // Print Spreadsheet
    void StringGrid1MouseDown(Qt::MouseButton button, const QPoint& at);
    void N2waymatrix1Click();
    void CheckBox2Click();
    void Button5Click();   // Calculate Reciprocal
    void Button16Click();  // Resize (hidden)
    void Close2Click();
    // "Turn antenna to this station": the current row's azimuth from the home
    // grid, calculated when the row has none; problems go to the rotator window.
    void TurnAntenna1Click();

    // Orders rows 1 to the last by the key column, then by the whole row,
    // ignoring case in the user's collation. The header row stays.
    static void SortRows(platform::StringGrid& table, int keyColumn);
    // Makes row `row` current and removes `count` rows from it on.
    static void DeleteRow(platform::StringGrid& table, int row, int count = 1);

    // The collation of sorting and finding: the user's locale, case ignored.
    static QCollator StationCollator();

    // The caption of the home-station window's grid display.
    static QString HomeGrid();

private:
    QString StationFileName() const;
    // The distance and azimuth text of one pair, through the main window.
    QString DistanceAzimuth(const QString& from, const QString& to);
    void FillStatusLine(int row, bool zeroAsNotDeterminable = true);
    void ClearStatusLine();
    static void SetStatus(QLabel* label, const QString& text);

    // The table as it was when the two-way matrix mode was entered.
    struct Kept {
        platform::StringTable table;
        std::vector<int> widths;
        int col = 0;
        int row = 0;
    };
    std::optional<Kept> beforeMatrix_;
};

extern Tgridspreadsheet* gridspreadsheet;
