#include "stations/gssheet.h"

#include "calculator/DConfig.h"
#include "calculator/yuqbd2.h"
#include "geo/runerror.h"
#include "platform/busycursor.h"
#include "platform/dragstart.h"
#include "platform/messages.h"
#include "platform/uppercase.h"
#include "rover/printgrid.h"
#include "stations/stationfile.h"

#include <QCollator>
#include <QFileInfo>
#include <QHeaderView>
#include <QShortcut>

#include <algorithm>
#include <climits>
#include <numeric>
#include <stdexcept>

using platform::Guarded;
using platform::StringGrid;

Tgridspreadsheet* gridspreadsheet = nullptr;

namespace {

constexpr int kClientWidth = 608;
constexpr int kClientHeight = 420;
constexpr int kLoad2Rows = 151;

const QString kNotFound = QStringLiteral("         NOT    FOUND                     ");
const QString kHeader[] = {QStringLiteral("GRID"),   QString(),          QStringLiteral("NAME"),
                           QStringLiteral("Distance / Azimuth"), QStringLiteral("6 Mtrs"),
                           QStringLiteral("2 Mtrs"), QStringLiteral("220 Mhz"), QStringLiteral("10 Ghz"),
                           QStringLiteral("Other1")};

// Letters a-z to capitals; every other character stays as it is.
QString UpperAscii(QString text)
{
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

bool IsBlank(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

// A row whose every cell is empty or blanks and control characters only.
bool RowIsEmpty(const StringGrid& table, int row)
{
    for (int c = 0; c < table.ColCount(); ++c)
        if (!IsBlank(table.Cells(c, row)))
            return false;
    return true;
}

}  // namespace

Tgridspreadsheet::Tgridspreadsheet(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_QuitOnClose, false);
    move(167, 363);
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);
    StringGrid1->SetColWidths(3, 136);
    platform::SetUpperCase(Edit4);

    connect(Button14, &QPushButton::clicked, this, Guarded([this] { Button14Click(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(Button15, &QPushButton::clicked, this, Guarded([this] { Button15Click(); }));
    connect(Button12, &QPushButton::clicked, this, Guarded([this] { Button12Click(); }));
    connect(Button13, &QPushButton::clicked, this, Guarded([this] { Button13Click(); }));
    connect(Button6, &QPushButton::clicked, this, Guarded([this] { Button6Click(); }));
    connect(Button7, &QPushButton::clicked, this, Guarded([this] { Button7Click(); }));
    connect(Button8, &QPushButton::clicked, this, Guarded([this] { Button8Click(); }));
    connect(Button10, &QPushButton::clicked, this, Guarded([this] { Button10Click(); }));
    connect(Button11, &QPushButton::clicked, this, Guarded([this] { Button11Click(); }));
    connect(Button9, &QPushButton::clicked, this, Guarded([this] { Button9Click(); }));
    connect(Button4, &QPushButton::clicked, this, Guarded([this] { Button4Click(); }));
    connect(Button5, &QPushButton::clicked, this, Guarded([this] { Button5Click(); }));
    connect(Button16, &QPushButton::clicked, this, Guarded([this] { Button16Click(); }));
    connect(CheckBox2, &QCheckBox::toggled, this, Guarded([this] { CheckBox2Click(); }));
    connect(Close2, &QAction::triggered, this, Guarded([this] { Close2Click(); }));
    connect(N2waymatrix1, &QAction::triggered, this, Guarded([this] { N2waymatrix1Click(); }));
    // The menu item is never shown, and a hidden item's shortcut does nothing.
    auto* twoWay = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5), this);
    connect(twoWay, &QShortcut::activated, this, Guarded([this] { N2waymatrix1Click(); }));

    connect(StringGrid1, &StringGrid::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& at) {
                Guarded([this, button, at] { StringGrid1MouseDown(button, at); })();
            });
    // The rover matrix takes the station from the current row when the drag lands.
    for (QWidget* handle : {StringGrid1->viewport(), StringGrid1->horizontalHeader()->viewport()})
        platform::DragStarter::Attach(handle, [this] { return StringGrid1; });

    Guarded([this] {
        try {
            FormCreate();
        } catch (const std::exception&) {
            // A first start has no station file yet and the table simply starts
            // empty: say that, with the file's name, instead of the bare load error.
            const QString name = Edit2->text();
            if (name.isEmpty() || QFileInfo::exists(name))
                throw;
            platform::ShowNotice(QStringLiteral("File not found: %1. The station table starts empty.").arg(name));
        }
    })();
}

Tgridspreadsheet::~Tgridspreadsheet() = default;

void Tgridspreadsheet::FormCreate()
{
    Button14Click();
    FillStatusLine(1, false);
}

QString Tgridspreadsheet::HomeGrid() { return ConfigForm1 ? ConfigForm1->Label2->text() : QString(); }

QString Tgridspreadsheet::StationFileName() const
{
    const QString name = Edit2->text();
    if (name.isEmpty())
        throw std::runtime_error("There is no file name: type the name of the station file in the box first.");
    return name;
}

// ---- Files and exports ------------------------------------------------------

void Tgridspreadsheet::Button14Click()
{
    const QString name = StationFileName();
    platform::BusyCursor busy;
    stations::ReadStationFile(*StringGrid1, name);
    stations::AutoSizeColumns(*StringGrid1);
}

void Tgridspreadsheet::Button1Click()
{
    const QString name = StationFileName();
    if (StringGrid1->Cells(1, 1).isEmpty())
        return;  // no first station: nothing worth saving
    platform::BusyCursor busy;
    stations::WriteStationFile(*StringGrid1, name);
}

void Tgridspreadsheet::Button3Click()
{
    if (Edit1->text().isEmpty())
        return;
    const QString name = Edit1->text() + QStringLiteral(".xls");
    bool saved = false;
    {
        platform::BusyCursor busy;
        saved = stations::SaveAsXls(*StringGrid1, name);
    }
    if (saved)
        platform::ShowNotice(name + QStringLiteral(" saved!"));
}

void Tgridspreadsheet::Button2Click()
{
    const QString name = StationFileName();
    platform::BusyCursor busy;
    stations::ReadStationFileRows(*StringGrid1, name, kLoad2Rows);
}

void Tgridspreadsheet::Button15Click()
{
    const QString name = StationFileName();
    platform::BusyCursor busy;
    stations::ReadStationFile(*StringGrid1, name);
}

void Tgridspreadsheet::Button12Click()
{
    const QString name = StationFileName();
    platform::BusyCursor busy;
    stations::WriteStationFile(*StringGrid1, name);
}

void Tgridspreadsheet::Button13Click()
{
    const QString name = StationFileName();
    platform::BusyCursor busy;
    stations::SaveCommaText(*StringGrid1, name);
}

// ---- Calculation -------------------------------------------------------------

QString Tgridspreadsheet::DistanceAzimuth(const QString& from, const QString& to)
{
    Form1->Edit5->setText(from);
    Form1->Edit6->setText(to);
    if (from == to || from.isEmpty() || to.isEmpty())
        return QStringLiteral("0");
    Form1->Button7Click();
    const QString distance = CheckBox1->isChecked() ? Form1->Label3->text() : Form1->Label5->text();
    return distance + QStringLiteral("  ") + Form1->Label1->text();
}

void Tgridspreadsheet::Button6Click()
{
    platform::BusyCursor busy;
    StringGrid& table = *StringGrid1;
    {
        StringGrid::UpdateScope batch(&table);
        const int headerColumns = std::min(table.ColCount(), int(std::size(kHeader)));
        for (int c = 0; c < headerColumns; ++c)
            table.SetCells(c, 0, c == 1 ? HomeGrid() : kHeader[c]);

        const int rows = table.RowCount();
        for (int r = 1; r < rows; ++r) {
            const QString station = UpperAscii(table.Cells(0, r));
            const QString text = DistanceAzimuth(HomeGrid(), station);
            if (table.ColCount() > 3)
                table.SetCells(3, r, text);
        }
    }
    stations::AutoSizeColumns(table);
}

void Tgridspreadsheet::Button5Click()
{
    platform::BusyCursor busy;
    StringGrid& table = *StringGrid1;
    {
        StringGrid::UpdateScope batch(&table);
        const int rows = table.RowCount();
        const int cols = table.ColCount();
        for (int c = 1; c < cols; ++c)
            table.SetCells(c, 0, QString());
        for (int r = 1; r < rows && r < cols; ++r)
            table.SetCells(r, 0, UpperAscii(table.Cells(0, r)));
        for (int c = 1; c < rows && c < cols; ++c)
            for (int r = 1; r < rows; ++r)
                table.SetCells(c, r, DistanceAzimuth(UpperAscii(table.Cells(0, r)), table.Cells(c, 0)));
    }
    Button16Click();
}

void Tgridspreadsheet::Button16Click() { stations::AutoSizeColumns(*StringGrid1); }

// ---- Sorting and rows ----------------------------------------------------------

QCollator Tgridspreadsheet::StationCollator()
{
    // Without a language (the C locale) the collator would compare code points,
    // putting digits before "@"; the common collation keeps "@" first.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void Tgridspreadsheet::SortRows(StringGrid& table, int keyColumn)
{
    const int rows = table.RowCount();
    if (rows < 3)
        return;
    const QString rowEnd = QStringLiteral("\r\n");
    std::vector<QString> keys(std::size_t(rows - 1));
    for (int r = 1; r < rows; ++r) {
        QString key = table.Cells(keyColumn, r) + QLatin1Char('@');
        for (int c = 0; c < table.ColCount(); ++c)
            key += table.Cells(c, r) + rowEnd;
        keys[std::size_t(r - 1)] = std::move(key);
    }
    const QCollator collator = StationCollator();
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return collator.compare(keys[std::size_t(a - 1)], keys[std::size_t(b - 1)]) < 0;
    });
    table.PermuteRows(1, order);
}

void Tgridspreadsheet::DeleteRow(StringGrid& table, int row, int count)
{
    table.SetRow(row);
    table.RemoveRows(row, count);
}

void Tgridspreadsheet::Button7Click()
{
    {
        platform::BusyCursor busy;
        SortRows(*StringGrid1, 0);
    }
    Button10Click();
}

void Tgridspreadsheet::Button8Click()
{
    {
        platform::BusyCursor busy;
        SortRows(*StringGrid1, 1);
    }
    Button10Click();
}

void Tgridspreadsheet::Button10Click()
{
    // Sorting brings empty rows to the top; those go, and only those: a station
    // with a short or unusable grid is still a station. The last station row
    // stays even when empty, so the table keeps a row under its header.
    StringGrid& table = *StringGrid1;
    const int rows = table.RowCount();
    int empty = 0;
    while (1 + empty < rows - 1 && RowIsEmpty(table, 1 + empty))
        ++empty;
    if (empty > 0)
        DeleteRow(table, 1, empty);
    table.SetRow(1);
}

void Tgridspreadsheet::Button11Click()
{
    StringGrid& table = *StringGrid1;
    if (table.RowCount() == INT_MAX)
        throw geo::RunError(geo::kIntegerOverflow);
    table.SetRowCount(table.RowCount() + 1);
}

// ---- Find and the status line ---------------------------------------------------

void Tgridspreadsheet::Button9Click()
{
    platform::BusyCursor busy;
    StringGrid& table = *StringGrid1;
    const QString wanted = Edit4->text();
    const QCollator collator = StationCollator();
    const int rows = table.RowCount();
    for (int c = 1; c < rows && c < table.ColCount(); ++c) {
        int found = -1;
        for (int r = 0; r < rows && found < 0; ++r)
            if (collator.compare(table.Cells(c, r), wanted) == 0)
                found = r;
        if (found >= 1) {
            table.SetRow(found);
            FillStatusLine(found);
            return;
        }
        for (QLabel* label : {Label2, Label3, Label4, Label5})
            SetStatus(label, QString());
        SetStatus(Label6, kNotFound);
    }
}

void Tgridspreadsheet::SetStatus(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();  // the label grows with its text
}

void Tgridspreadsheet::FillStatusLine(int row, bool zeroAsNotDeterminable)
{
    const StringGrid& table = *StringGrid1;
    SetStatus(Label2, table.Cells(0, row));
    SetStatus(Label3, table.Cells(1, row));
    SetStatus(Label4, table.Cells(2, row));
    const QString& distance = table.Cells(3, row);
    SetStatus(Label5, zeroAsNotDeterminable && distance == QLatin1String("0") ? QStringLiteral("Not determinable")
                                                                                : distance);
    SetStatus(Label6, HomeGrid() + QStringLiteral(" to "));
}

void Tgridspreadsheet::ClearStatusLine()
{
    for (QLabel* label : {Label6, Label2, Label3, Label4, Label5})
        SetStatus(label, QString());
}

void Tgridspreadsheet::StringGrid1MouseDown(Qt::MouseButton, const QPoint& at)
{
    // A left press has already made its cell current; the drag starter
    // watches the move that follows.
    int col = -1;
    int row = -1;
    StringGrid1->MouseToCell(at, col, row);
    if (CheckBox2->isChecked()) {
        ClearStatusLine();
        return;
    }
    if (col < 0 || row < 0)
        return;  // no cell under the pointer: the status line stays
    FillStatusLine(row);
}

// ---- Two-way matrix mode -----------------------------------------------------------

void Tgridspreadsheet::N2waymatrix1Click() { CheckBox2->setHidden(!CheckBox2->isHidden()); }

void Tgridspreadsheet::CheckBox2Click()
{
    StringGrid& table = *StringGrid1;
    if (CheckBox2->isChecked()) {
        Kept kept{table.Table(), {}, table.Col(), table.Row()};
        for (int c = 0; c < table.ColCount(); ++c)
            kept.widths.push_back(table.ColWidths(c));
        beforeMatrix_ = std::move(kept);
        Button5->show();
        for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button14, Button6, Edit2})
            w->hide();
        ClearStatusLine();
        Label7->hide();
        return;
    }
    Button5->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button14, Edit2})
        w->show();
    // The table comes back as it was, unsaved edits included; the matrix is dropped.
    if (beforeMatrix_) {
        Kept kept = std::move(*beforeMatrix_);
        beforeMatrix_.reset();
        table.Assign(std::move(kept.table));
        for (int c = 0; c < table.ColCount() && c < int(kept.widths.size()); ++c)
            table.SetColWidths(c, kept.widths[std::size_t(c)]);
        if (kept.row >= table.FixedRows() && kept.row < table.RowCount())
            table.SetRow(kept.row);
        if (kept.col < table.ColCount())
            table.SetCol(kept.col);
    }
    Button6->show();
    Label7->show();
}

void Tgridspreadsheet::Button4Click() { rover::PrintGrid(StringGrid1, QStringLiteral("Print Grid")); }

void Tgridspreadsheet::Close2Click() { hide(); }
