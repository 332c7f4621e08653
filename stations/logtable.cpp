#include "stations/logtable.h"

#include "platform/progress.h"
#include "stations/callindex.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <unordered_map>

namespace stations {

namespace {

constexpr int kDistanceColumn = 3;
constexpr int kOtherColumn = kFirstBandColumn + logs::kOther;

// Where a table keeps what a log gives, read from its header row. A header
// left empty in the designed columns keeps the designed meaning.
struct Layout {
    std::vector<std::pair<int, std::string>> bands;  // column, ADIF band
    int other = -1;                                  // "Other1"
    std::vector<int> notes;                          // columns that are no band
    QString mark = QStringLiteral("X");

    int ColumnOf(const std::string& band) const
    {
        for (const auto& [column, name] : bands)
            if (name == band)
                return column;
        return -1;
    }
};

// `Table` has cols, rows and At(col, row): a StringTable, or a grid seen through GridCells.
template <class Table>
Layout LayoutOf(const Table& table)
{
    Layout layout;
    for (int c = kDistanceColumn + 1; c < table.cols; ++c) {
        const QString header = table.At(c, 0).trimmed();
        std::string band;
        if (header.isEmpty() && c < kOtherColumn)
            band = logs::kColumnBands[c - kFirstBandColumn];
        else if (!header.isEmpty())
            band = logs::BandOfHeader(header.toStdString());
        if (!band.empty())
            layout.bands.emplace_back(c, band);  // a second column of a band is read, never written
        else if (layout.other < 0 && (header.compare(QLatin1String("Other1"), Qt::CaseInsensitive) == 0 ||
                                      (header.isEmpty() && c == kOtherColumn)))
            layout.other = c;
        else
            layout.notes.push_back(c);
    }
    // The table's own way of marking a band ("yes", "X", ...).
    for (const auto& column : layout.bands)
        for (int r = 1; r < table.rows; ++r) {
            const QString text = table.At(column.first, r).trimmed();
            if (!text.isEmpty()) {
                layout.mark = text;
                return layout;
            }
        }
    return layout;
}

void AddBand(logs::StationRow& row, const std::string& band)
{
    for (int b = 0; b < logs::kOther; ++b)
        if (band == logs::kColumnBands[b]) {
            row.marks[std::size_t(b)] = true;
            return;
        }
    if (std::find(row.otherBands.begin(), row.otherBands.end(), band) == row.otherBands.end())
        row.otherBands.push_back(band);
}

std::vector<std::string> BandsOf(const logs::StationRow& row)
{
    std::vector<std::string> bands;
    for (int b = 0; b < logs::kOther; ++b)
        if (row.marks[std::size_t(b)])
            bands.emplace_back(logs::kColumnBands[b]);
    bands.insert(bands.end(), row.otherBands.begin(), row.otherBands.end());
    return bands;
}

// Marks the row's bands in table row `r`; the bands without a column go to
// "Other1" unless it names them already, and so do the log row's own "Other1"
// words in a new row.
void PutBands(platform::StringTable& table, const Layout& layout, int r, const logs::StationRow& row, bool fresh)
{
    QStringList others;
    if (layout.other >= 0)
        others = table.At(layout.other, r).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int before = int(others.size());
    // Words of the log's "Other1" that name a band are bands, as they are in the table.
    std::vector<std::string> bands = BandsOf(row);
    QStringList words;
    if (fresh)
        for (const QString& word : QString::fromStdString(row.otherText).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const std::string band = word.toLower().toStdString();
            if (!logs::IsAdifBand(band))
                words << word;
            else if (std::find(bands.begin(), bands.end(), band) == bands.end())
                bands.push_back(band);
        }
    for (const std::string& band : bands) {
        const int column = layout.ColumnOf(band);
        if (column >= 0) {
            if (table.At(column, r).trimmed().isEmpty())
                table.At(column, r) = layout.mark;
            continue;
        }
        const QString word = QString::fromStdString(band);
        if (!others.contains(word, Qt::CaseInsensitive))
            others << word;
    }
    others << words;
    if (layout.other >= 0 && others.size() != before)
        table.At(layout.other, r) = others.join(QLatin1Char(' '));
}

// A grid read in place, as LayoutOf reads a table.
struct GridCells {
    explicit GridCells(const platform::StringGrid& grid) : grid(grid), cols(grid.ColCount()), rows(grid.RowCount()) {}
    const QString& At(int col, int row) const { return grid.Cells(col, row); }
    const platform::StringGrid& grid;
    int cols, rows;
};

// The row after the last one holding any text; 1 for a table of none.
template <class Table>
int AfterLastText(const Table& table)
{
    for (int r = table.rows - 1; r >= 1; --r)
        for (int c = 0; c < table.cols; ++c)
            if (!table.At(c, r).isEmpty())
                return r + 1;
    return 1;
}

std::string Utf8(const QString& text) { return text.trimmed().toStdString(); }

QString Key(const QString& call, const QString& grid) { return call.toUpper() + QLatin1Char(' ') + grid.toUpper(); }

}  // namespace

std::vector<logs::StationRow> StationRowsOf(const platform::StringTable& table)
{
    const Layout layout = LayoutOf(table);
    std::vector<logs::StationRow> rows;
    auto cell = [&table](int col, int row) { return col < table.cols ? table.At(col, row) : QString(); };
    for (int r = 1; r < table.rows; ++r) {
        logs::StationRow row;
        row.grid = Utf8(cell(kGridColumn, r));
        row.call = Utf8(cell(kCallColumn, r));
        if (row.grid.empty() && row.call.empty())
            continue;
        row.name = Utf8(cell(kNameColumn, r));
        for (const auto& [column, band] : layout.bands)
            if (!cell(column, r).trimmed().isEmpty())
                AddBand(row, band);
        if (layout.other >= 0) {
            QStringList rest;
            for (const QString& word : cell(layout.other, r).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const std::string band = word.toLower().toStdString();
                if (logs::IsAdifBand(band))
                    AddBand(row, band);
                else
                    rest << word;
            }
            row.otherText = rest.join(QLatin1Char(' ')).toStdString();
        }
        QStringList notes;
        for (const int column : layout.notes)
            if (!cell(column, r).trimmed().isEmpty())
                notes << cell(column, r).trimmed();
        row.comment = notes.join(QStringLiteral("; ")).toStdString();
        rows.push_back(std::move(row));
    }
    return rows;
}

platform::StringTable TableWithLog(const platform::StringTable& current, const logs::LogImport& log, bool append,
                                   platform::Progress* progress, int* mergedContacts)
{
    const int first = append ? AfterLastText(current) : 1;
    const qint64 passes = append ? 2 : 1;  // appending first finds the stations to merge into
    if (progress)
        progress->Stage(QStringLiteral("Importing the log..."), qint64(log.rows.size()) * passes);

    // Which log rows go into stations already in the table: by call and grid,
    // then by call and square where that names one station only.
    std::vector<int> target(log.rows.size(), -1);
    std::vector<QString> upgrade(log.rows.size());
    int merged = 0;
    std::size_t added = 0;
    if (append) {
        std::unordered_map<QString, int> exact;
        std::unordered_map<QString, std::vector<int>> square;
        auto cell = [&current](int col, int row) { return col < current.cols ? current.At(col, row).trimmed() : QString(); };
        for (int r = 1; r < first; ++r) {
            if (progress)
                progress->StepOrThrow(0);
            const QString call = cell(kCallColumn, r);
            const QString grid = cell(kGridColumn, r);
            if (call.isEmpty() || grid.isEmpty())
                continue;
            exact.emplace(Key(call, grid), r);
            if (grid.size() == 4 || grid.size() == 6)
                square[Key(call, grid.left(4))].push_back(r);
        }
        std::unordered_map<int, QString> upgraded;  // rows whose square became a 6-character grid
        for (std::size_t i = 0; i < log.rows.size(); ++i) {
            if (progress)
                progress->StepOrThrow(qint64(i));
            const logs::StationRow& row = log.rows[i];
            const QString call = QString::fromStdString(row.call);
            const QString grid = QString::fromStdString(row.grid);
            int r = -1;
            if (const auto it = exact.find(Key(call, grid)); it != exact.end()) {
                r = it->second;
            } else if (const auto same = square.find(Key(call, grid.left(4)));
                       same != square.end() && same->second.size() == 1) {
                const int candidate = same->second.front();
                const auto up = upgraded.find(candidate);
                const QString there = up != upgraded.end() ? up->second : cell(kGridColumn, candidate);
                // A square and a grid in it are one station; two different grids are two.
                if (there.size() == 4 || grid.size() == 4) {
                    r = candidate;
                    if (there.size() == 4 && grid.size() == 6) {
                        upgraded[candidate] = grid;
                        upgrade[i] = grid;
                        exact.emplace(Key(call, grid), r);
                    }
                }
            }
            target[i] = r;
            if (r >= 0)
                merged += std::max(1, row.contacts);
            else
                ++added;
        }
    }

    const qint64 wanted = qint64(first) + qint64(append ? added : log.rows.size());
    if (wanted > INT_MAX)
        throw std::runtime_error("The log has more contacts than the station table can hold. Nothing was imported.");
    const int cols = std::max(current.cols, kLogColumns);
    const int rows = append ? std::max(current.rows, int(wanted)) : std::max(int(wanted), 2);
    platform::StringTable table(cols, rows);
    const int keptRows = append ? current.rows : 1;
    for (int c = 0; c < current.cols; ++c)
        for (int r = 0; r < std::min(keptRows, rows); ++r)
            table.At(c, r) = current.At(c, r);
    Layout layout = LayoutOf(table);
    if (!append)
        layout.mark = LayoutOf(current).mark;
    int next = first;
    for (std::size_t i = 0; i < log.rows.size(); ++i) {
        if (progress)
            progress->StepOrThrow(qint64(log.rows.size()) * (passes - 1) + qint64(i));
        const logs::StationRow& row = log.rows[i];
        int r = target[i];
        if (r >= 0) {
            if (!upgrade[i].isEmpty())
                table.At(kGridColumn, r) = upgrade[i];
            if (table.At(kNameColumn, r).trimmed().isEmpty())
                table.At(kNameColumn, r) = QString::fromStdString(row.name);
        } else {
            r = next++;
            table.At(kGridColumn, r) = QString::fromStdString(row.grid);
            table.At(kCallColumn, r) = QString::fromStdString(row.call);
            table.At(kNameColumn, r) = QString::fromStdString(row.name);
            if (!layout.notes.empty())
                table.At(layout.notes.front(), r) = QString::fromStdString(row.comment);
        }
        PutBands(table, layout, r, row, target[i] < 0);
    }
    if (mergedContacts)
        *mergedContacts = merged;
    return table;
}

void AppendLogInPlace(platform::StringGrid& grid, const CallIndex& index, const logs::LogImport& log, int* mergedContacts)
{
    if (grid.ColCount() < kLogColumns || grid.FixedRows() == 0) {
        grid.Assign(TableWithLog(grid.Table(), log, true, nullptr, mergedContacts));
        return;
    }
    // The rows the log can merge into: every station of its calls.
    std::vector<int> candidates;
    for (const logs::StationRow& row : log.rows)
        for (const int r : index.RowsOfCall(QString::fromStdString(row.call)))
            candidates.push_back(r);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // A small table of the header, a row holding the grid's own band mark
    // (no station: it has no call) and those stations, appended to as the
    // whole table would be.
    const int cols = grid.ColCount();
    const Layout layout = LayoutOf(GridCells(grid));
    const bool markRow = !layout.bands.empty();
    platform::StringTable small(cols, 1 + int(markRow) + int(candidates.size()));
    for (int c = 0; c < cols; ++c)
        small.At(c, 0) = grid.Cells(c, 0);
    if (markRow)
        small.At(layout.bands.front().first, 1) = layout.mark;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        for (int c = 0; c < cols; ++c)
            small.At(c, 1 + int(markRow) + int(i)) = grid.Cells(c, candidates[i]);
    const platform::StringTable merged = TableWithLog(small, log, true, nullptr, mergedContacts);

    // The stations' rows as they came back, then the new ones after the grid's last row with any text.
    for (std::size_t i = 0; i < candidates.size(); ++i)
        for (int c = 0; c < cols; ++c)
            grid.SetCells(c, candidates[i], merged.At(c, 1 + int(markRow) + int(i)));
    const int added = merged.rows - small.rows;
    if (added == 0)
        return;
    const int first = AfterLastText(GridCells(grid));
    if (first + added > grid.RowCount())
        grid.SetRowCount(first + added);
    for (int i = 0; i < added; ++i)
        for (int c = 0; c < cols; ++c)
            grid.SetCells(c, first + i, merged.At(c, small.rows + i));
}

QByteArray AdifBytes(const platform::StringTable& table)
{
    const std::string text = logs::AdiText(StationRowsOf(table));
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray AdifBytes(const platform::StringGrid& table) { return AdifBytes(table.Table()); }

}  // namespace stations
