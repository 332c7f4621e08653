/*
 * Keeps the rows of each call sign as a linked list: first_ holds the head, next_ the links, and
 * callOf_ the key each row was filed under. Model signals lead to handlers that apply a change
 * only when the grid's revision is exactly one past revision_; otherwise they set stale_. Lookups
 * go through Keep, which rebuilds the lists when that flag is set or the revisions differ. Only
 * Rebuild clears the flag.
 */
#include "stations/callindex.h"

#include "platform/stringgrid.h"
#include "stations/logtable.h"

#include <algorithm>

namespace stations {

namespace {

// Blank text gives an empty key, which is never entered in first_.
QString CallKey(const QString& call) { return call.trimmed().toCaseFolded(); }

// An edit of more cells than this at once is cheaper to take in by reading the table again.
constexpr int kCellsFollowed = 256;

}  // namespace

CallIndex::CallIndex(const platform::StringGrid& grid, QObject* parent) : QObject(parent), grid_(grid)
{
    // Model rows are grid rows below the fixed header row, while there is one.
    QAbstractItemModel* model = grid.model();
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        Cells(from.row() + grid_.FixedRows(), to.row() + grid_.FixedRows(), from.column(), to.column());
    });
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this] {
        // A header edit moves the grid's revision too, so it is counted here; otherwise the next
        // cell edit would seem two changes ahead and force a rebuild.
        if (stale_ || revision_ + 1 != grid_.Revision())
            stale_ = true;
        else
            revision_ = grid_.Revision();  // the header row is not indexed
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        Appended(first + grid_.FixedRows(), last + grid_.FixedRows());
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        Cut(first + grid_.FixedRows(), last + grid_.FixedRows());
    });
    for (const auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model, signal, this, &CallIndex::Stale);
    connect(model, &QAbstractItemModel::modelReset, this, &CallIndex::Stale);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CallIndex::Stale);
    connect(model, &QAbstractItemModel::rowsMoved, this, &CallIndex::Stale);
}

void CallIndex::Cells(int firstRow, int lastRow, int firstCol, int lastCol)
{
    // One change is followed; several told at once are read again.
    if (stale_ || revision_ + 1 != grid_.Revision()) {
        stale_ = true;
        return;
    }
    if (firstCol <= kCallColumn && lastCol >= kCallColumn) {
        // The whole rectangle counts, not just its call cells: 100 rows by 3 columns is 300, over
        // the limit. The qint64 keeps the product from overflowing int.
        if (qint64(lastRow - firstRow + 1) * (lastCol - firstCol + 1) > kCellsFollowed) {
            stale_ = true;
            return;
        }
        for (int r = std::max(1, firstRow); r <= lastRow && r < int(callOf_.size()); ++r) {
            // Take must run first: it unlinks the row by its old key, while Put assumes the row is
            // in no list.
            Take(r);
            Put(r);
        }
    }
    revision_ = grid_.Revision();
}

// Accepts only rows added right after the last indexed one: with rows 0 to 9 indexed, firstRow
// must be 10. Rows added higher up would shift the row numbers stored in the lists.
void CallIndex::Appended(int firstRow, int lastRow)
{
    // New rows start empty: only the count grows.
    if (stale_ || firstRow != int(callOf_.size()) || revision_ + 1 != grid_.Revision()) {
        stale_ = true;
        return;
    }
    callOf_.resize(std::size_t(lastRow) + 1);
    next_.resize(std::size_t(lastRow) + 1, -1);
    revision_ = grid_.Revision();
}

void CallIndex::Cut(int firstRow, int lastRow)
{
    if (stale_ || lastRow + 1 != int(callOf_.size()) || firstRow < 1 || revision_ + 1 != grid_.Revision()) {
        stale_ = true;
        return;
    }
    // Unlink before shrinking, or first_ and the remaining links could still name rows that are
    // gone.
    for (int r = firstRow; r <= lastRow; ++r)
        Take(r);
    callOf_.resize(std::size_t(firstRow));
    next_.resize(std::size_t(firstRow));
    revision_ = grid_.Revision();
}

void CallIndex::Keep() const
{
    // A change the signals did not tell (or told while an edit was under way).
    if (stale_ || revision_ != grid_.Revision())
        Rebuild();
}

void CallIndex::Rebuild() const
{
    first_.clear();
    const int rows = grid_.RowCount();
    first_.reserve(std::size_t(rows));
    callOf_.assign(std::size_t(rows), QString());
    next_.assign(std::size_t(rows), -1);
    // From the bottom up, each row goes in front of its call's list.
    for (int r = rows - 1; r >= 1; --r) {
        QString call = CallKey(grid_.Cells(kCallColumn, r));
        if (call.isEmpty())
            continue;
        int& first = first_[call];  // 0, never an indexed row, for a call not seen yet
        // With one call in rows 2 and 5, row 5 is stored first with next -1, then row 2 gets next
        // 5 and becomes the head.
        next_[std::size_t(r)] = first != 0 ? first : -1;
        first = r;
        callOf_[std::size_t(r)] = std::move(call);
    }
    revision_ = grid_.Revision();
    stale_ = false;
}

void CallIndex::Put(int row) const
{
    const QString call = CallKey(grid_.Cells(kCallColumn, row));
    callOf_[std::size_t(row)] = call;
    next_[std::size_t(row)] = -1;
    if (call.isEmpty())
        return;
    const auto [it, fresh] = first_.try_emplace(call, row);
    if (fresh)
        return;
    // In table order: before the first row after it.
    if (it->second > row) {
        next_[std::size_t(row)] = it->second;
        it->second = row;
        return;
    }
    // Stops at the last listed row before `row`. Adding 5 to the list 3, 9 stops at 3, then links
    // 5 to 9 and 3 to 5.
    int at = it->second;
    while (next_[std::size_t(at)] >= 0 && next_[std::size_t(at)] < row)
        at = next_[std::size_t(at)];
    next_[std::size_t(row)] = next_[std::size_t(at)];
    next_[std::size_t(at)] = row;
}

void CallIndex::Take(int row) const
{
    // The grid may already hold the new text, so the old list is found through the key kept here.
    QString& call = callOf_[std::size_t(row)];
    if (call.isEmpty())
        return;
    const auto it = first_.find(call);
    if (it != first_.end()) {
        if (it->second == row) {
            if (next_[std::size_t(row)] < 0)
                first_.erase(it);
            else
                it->second = next_[std::size_t(row)];
        } else {
            int at = it->second;
            while (at >= 0 && next_[std::size_t(at)] != row)
                at = next_[std::size_t(at)];
            if (at >= 0)
                next_[std::size_t(at)] = next_[std::size_t(row)];
        }
    }
    next_[std::size_t(row)] = -1;
    call.clear();
}

std::vector<int> CallIndex::RowsOfCall(const QString& call) const
{
    // Must come before the find, since a rebuild replaces the lists being searched.
    Keep();
    std::vector<int> rows;
    const auto it = first_.find(CallKey(call));
    for (int r = it == first_.end() ? -1 : it->second; r >= 0; r = next_[std::size_t(r)])
        rows.push_back(r);
    return rows;
}

// Rows come in table order, so the first match is the topmost. A blank `grid` matches a row of
// that call whose grid cell is blank.
int CallIndex::RowOf(const QString& call, const QString& grid) const
{
    const QString wanted = grid.trimmed();
    for (const int r : RowsOfCall(call))
        if (grid_.Cells(kGridColumn, r).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

}  // namespace stations
