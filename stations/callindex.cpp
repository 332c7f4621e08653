#include "stations/callindex.h"

#include "platform/stringgrid.h"
#include "stations/logtable.h"

#include <algorithm>

namespace stations {

namespace {

QString CallKey(const QString& call) { return call.trimmed().toCaseFolded(); }

QString PairKey(const QString& callKey, const QString& grid)
{
    return callKey.isEmpty() ? QString() : callKey + QLatin1Char(' ') + grid.trimmed().toCaseFolded();
}

void Insert(std::vector<int>& rows, int row) { rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row); }

void Erase(std::unordered_map<QString, std::vector<int>>& map, const QString& key, int row)
{
    if (key.isEmpty())
        return;
    const auto it = map.find(key);
    if (it == map.end())
        return;
    std::vector<int>& rows = it->second;
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    if (at != rows.end() && *at == row)
        rows.erase(at);
    if (rows.empty())
        map.erase(it);
}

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
    if (lastCol >= kGridColumn && firstCol <= kCallColumn) {
        if (qint64(lastRow - firstRow + 1) * (lastCol - firstCol + 1) > kCellsFollowed) {
            stale_ = true;
            return;
        }
        for (int r = std::max(1, firstRow); r <= lastRow && r < int(callOf_.size()); ++r) {
            Take(r);
            Put(r);
        }
    }
    revision_ = grid_.Revision();
}

void CallIndex::Appended(int firstRow, int lastRow)
{
    // New rows start empty: only the count grows.
    if (stale_ || firstRow != int(callOf_.size()) || revision_ + 1 != grid_.Revision()) {
        stale_ = true;
        return;
    }
    callOf_.resize(std::size_t(lastRow) + 1);
    pairOf_.resize(std::size_t(lastRow) + 1);
    revision_ = grid_.Revision();
}

void CallIndex::Cut(int firstRow, int lastRow)
{
    if (stale_ || lastRow + 1 != int(callOf_.size()) || firstRow < 1 || revision_ + 1 != grid_.Revision()) {
        stale_ = true;
        return;
    }
    for (int r = firstRow; r <= lastRow; ++r)
        Take(r);
    callOf_.resize(std::size_t(firstRow));
    pairOf_.resize(std::size_t(firstRow));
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
    byCall_.clear();
    byPair_.clear();
    const int rows = grid_.RowCount();
    callOf_.assign(std::size_t(rows), QString());
    pairOf_.assign(std::size_t(rows), QString());
    for (int r = 1; r < rows; ++r)
        Put(r);
    revision_ = grid_.Revision();
    stale_ = false;
}

void CallIndex::Put(int row) const
{
    const QString call = CallKey(grid_.Cells(kCallColumn, row));
    const QString pair = PairKey(call, grid_.Cells(kGridColumn, row));
    callOf_[std::size_t(row)] = call;
    pairOf_[std::size_t(row)] = pair;
    // Rows are put in table order when the table is read, so most go at the end.
    if (!call.isEmpty()) {
        std::vector<int>& rows = byCall_[call];
        if (rows.empty() || rows.back() < row)
            rows.push_back(row);
        else
            Insert(rows, row);
        std::vector<int>& pairs = byPair_[pair];
        if (pairs.empty() || pairs.back() < row)
            pairs.push_back(row);
        else
            Insert(pairs, row);
    }
}

void CallIndex::Take(int row) const
{
    Erase(byCall_, callOf_[std::size_t(row)], row);
    Erase(byPair_, pairOf_[std::size_t(row)], row);
    callOf_[std::size_t(row)].clear();
    pairOf_[std::size_t(row)].clear();
}

const std::vector<int>& CallIndex::RowsOfCall(const QString& call) const
{
    static const std::vector<int> none;
    Keep();
    const auto it = byCall_.find(CallKey(call));
    return it == byCall_.end() ? none : it->second;
}

int CallIndex::RowOf(const QString& call, const QString& grid) const
{
    Keep();
    const auto it = byPair_.find(PairKey(CallKey(call), grid));
    return it == byPair_.end() ? -1 : it->second.front();
}

}  // namespace stations
