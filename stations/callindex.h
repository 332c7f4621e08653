#pragma once
// The station table's rows by call sign (and, among a call's rows, by grid),
// so that a logged contact or a looked-up call finds its station without
// reading the whole table. It follows the grid it indexes: a cell's edit and rows added
// or cut at the end are taken in as they happen; anything larger (a load, a
// sort, rows removed in between, an edit of many cells at once) makes it read
// the table again at its next use. Calls and grids are compared with blanks
// around them dropped and case ignored; row 0, the header, is not indexed.
#include <QObject>
#include <QString>

#include <unordered_map>
#include <vector>

namespace platform {
class StringGrid;
}

namespace stations {

class CallIndex : public QObject {
public:
    explicit CallIndex(const platform::StringGrid& grid, QObject* parent = nullptr);

    // The rows whose call column holds `call`, in table order; none for "".
    std::vector<int> RowsOfCall(const QString& call) const;
    // The first row holding `call` and `grid` (among the call's rows), -1
    // when there is none.
    int RowOf(const QString& call, const QString& grid) const;

private:
    void Cells(int firstRow, int lastRow, int firstCol, int lastCol);
    void Appended(int firstRow, int lastRow);
    void Cut(int firstRow, int lastRow);
    void Stale() { stale_ = true; }
    void Keep() const;  // up to date with the grid, reading it again when needed
    void Rebuild() const;
    void Put(int row) const;
    void Take(int row) const;

    const platform::StringGrid& grid_;
    mutable bool stale_ = true;
    mutable quint64 revision_ = 0;  // the grid's revision the index stands for
    // What each row is indexed under ("" for none: its old key is needed to
    // take it out when its cell changes), and the next row of the same call
    // (-1 after the last): each call's rows are a list in table order.
    mutable std::vector<QString> callOf_;
    mutable std::vector<int> next_;
    mutable std::unordered_map<QString, int> first_;
};

}  // namespace stations
