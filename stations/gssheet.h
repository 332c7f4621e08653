#pragma once
// The station database window: the station table with each station's
// distance and azimuth from the home grid, its files and exports, sorting,
// finding, the status line and the table as a drag source for the rover
// matrix. Distances are the main window's grid-to-grid results, computed
// without its controls (stations/distances.h), and the main window is left
// as its own calculation of the last station would leave it.
#include "logs/logimport.h"
#include "platform/stringgrid.h"
#include "platform/wholefile.h"
#include "ui_gssheet.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCollator;

namespace platform {
class Progress;
}
namespace stations {
class CallIndex;
}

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
    // `longPath`: the other way round, the short path's azimuth + 180°.
    void TurnAntenna1Click(bool longPath = false);
    void Export1Click();   // Table > Export...
    void Import1Click();   // Table > Import...

    // True when the table changed since it was last loaded or saved.
    bool Edited() const;
    // The station file the table was loaded from or last saved to; empty for
    // a table that no file holds (one built by a Replace import).
    QString TableFile() const { return tableFile_; }
    // Before the table's edits would be lost: asks Save, Discard or Cancel
    // when there are any, naming the table's own file. Save writes there, or
    // where the user names in a file dialog when the table has no file. True
    // when the caller may go on (saved or discarded), false to keep things as
    // they are. `before` completes "Save the changes to the station table before ...?".
    bool ConfirmDiscard(const QString& before);
    // The file dialog that names a file for a table that has none, proposing
    // ProposedSaveName(); empty when the user cancels. Replaceable in tests;
    // empty: the desktop's dialog.
    using SaveNameAsker = std::function<QString(QWidget* parent)>;
    // For a table a Replace import built: the log's name with .txt, beside it.
    QString ProposedSaveName() const { return proposedName_; }
    static void SetSaveNameAsker(SaveNameAsker asker);
    // While a long operation runs (and the window keeps painting), nothing
    // else may start that would read or change the table.
    bool Busy() const { return busy_ > 0; }

    // Orders rows 1 to the last by the key column, then by the whole row,
    // ignoring case in the user's collation. The header row stays.
    static void SortRows(platform::StringGrid& table, int keyColumn, platform::Progress* progress = nullptr);
    // Makes row `row` current and removes `count` rows from it on.
    static void DeleteRow(platform::StringGrid& table, int row, int count = 1);

    // The collation of sorting and finding: the user's locale, case ignored.
    static QCollator StationCollator();

    // The home station's grid, or the log's own locator the user took for this table.
    QString HomeGrid() const;
    // An import has put a log into the table: a Replace leaves it without a
    // file (the file box is emptied, and Save asks for a name, proposing the
    // log's `logPath` with .txt), and its home grid is the log's locator when
    // the user took it (`locator`), else the home station's. An Append keeps
    // both unless the locator was taken.
    void TableImported(bool replaced, const QString& locator, const QString& logPath = QString());

    // A contact the logger logged (its record made into rows by the log
    // import), added as the import's append adds it: merged into a station of
    // the same call and grid. While a cell is being edited or a long
    // operation runs it waits, and goes in when that ends, in the order the
    // contacts came; in the two-way matrix it goes into the table kept from
    // before the matrix.
    void AddLoggedContact(logs::LogImport contact);

    // The table's rows by call sign (and grid), kept up to date with its edits.
    const stations::CallIndex& Calls() const { return *calls_; }

    // The line under the table: the summary of the last Calculate, empty
    // once the table changed other than by a sort.
    QLabel* SummaryLabel = nullptr;
    // Beside it: the home grid the table's distances are calculated from.
    QLabel* HomeGridLabel = nullptr;

private:
    QString StationFileName() const;
    // Writes the station file; false (after saying why) when there is no
    // first call sign. In the two-way matrix mode the table kept from before it is saved.
    bool SaveStationFile(const QString& name);
    // Before writing `name`: when it is the table's own file and changed on
    // disk since it was loaded or saved, asks whether to overwrite it, load it
    // as it is now, or cancel. True when the write may go on.
    bool MayOverwrite(const QString& name);
    // The table's file as it is now replaces the table (and what the two-way
    // matrix kept), without asking about the edits the user chose to drop.
    void LoadAsItIsNow(const QString& name);
    // The table from the file `name`, through the progress dialog.
    void LoadTableFile(const QString& name);
    // After a load of `name`: the table is that file's, and its distances are
    // from the grid its header names.
    void TableLoaded(const QString& name, const platform::FileStamp& stamp);
    // The grid the distance column was calculated from: the loaded file's
    // header grid until the next Calculate, else the home grid.
    QString DistancesFrom() const;
    // `stamp`: what the file held; unknown for a file never read or written.
    void MarkSaved(const QString& file, const platform::FileStamp& stamp = {});
    // The table's home grid: `grid`, or the home station's when empty.
    void SetTableHome(const QString& grid);
    void ShowHomeGrid();
    void FillStatusLine(int row, bool zeroAsNotDeterminable = true);
    void ClearStatusLine();
    // The five labels of the status line, left to right (Label6, Label2 to Label5).
    void ShowStatusLine(const std::array<QString, 5>& texts);
    void SetSummary(const QString& text);
    void SummaryStillTrue();  // clears the summary when the table changed since

    // The table as it was when the two-way matrix mode was entered.
    struct Kept {
        platform::StringTable table;
        std::vector<int> widths;
        int col = 0;
        int row = 0;
        bool edited = false;
    };
    std::optional<Kept> beforeMatrix_;
    void AddWaitingContacts();
    void AddWaitingContactsLater();
    std::vector<logs::LogImport> waitingContacts_;
    quint64 savedRevision_ = 0;
    QString tableFile_;
    platform::FileStamp tableStamp_;  // what tableFile_ held when loaded or saved
    QString proposedName_;            // for a table that no file holds yet
    QString loadedFrom_;              // a loaded file's header grid, until Calculate
    QString tableHome_;  // empty: the home station's grid
    int busy_ = 0;
    class BusyScope;  // counts busy_ up for its lifetime
    quint64 summaryRevision_ = 0;
    stations::CallIndex* calls_ = nullptr;
    int keepSummary_ = 0;
    class SummaryKept;  // a sort's lifetime, after which a true summary stays
};

extern Tgridspreadsheet* gridspreadsheet;
