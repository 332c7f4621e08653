#include "platform/stringgrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace platform {

StringTable::StringTable(int colCount, int rowCount)
    : cols(std::max(1, colCount)), rows(std::max(1, rowCount)), cells(std::size_t(cols) * std::size_t(rows))
{
}

// The texts behind the view. While row 0 is fixed it is the view's header and
// model row m is grid row m + 1; otherwise model rows are grid rows.
class StringGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit StringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    int Offset() const { return fixed_ ? 1 : 0; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_ - Offset(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return Cell(index.column(), index.row() + Offset());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !fixed_)
            return {};
        return Cell(section, 0);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        // A cell is one line: a pasted line break would split it in every file it is saved to.
        QString text = value.toString();
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        SetCell(index.column(), index.row() + Offset(), text);
        return true;
    }

    const QString& Cell(int col, int row) const
    {
        static const QString empty;
        if (col < 0 || row < 0 || col >= cols_ || row >= rows_)
            return empty;
        const std::size_t i = std::size_t(col) * std::size_t(stride_) + std::size_t(row);
        return i < cells_.size() ? cells_[i] : empty;
    }

    void SetCell(int col, int row, const QString& text)
    {
        QString& cell = cells_[std::size_t(col) * std::size_t(stride_) + std::size_t(row)];
        if (cell == text)
            return;
        cell = text;
        ++revision_;
        if (updating_ > 0)
            return;
        if (row == 0 && fixed_)
            emit headerDataChanged(Qt::Horizontal, col, col);
        else
            emit dataChanged(index(row - Offset(), col), index(row - Offset(), col));
    }

    void SetColCount(int count, bool keepCells = true)
    {
        count = std::max(1, count);
        if (count == cols_)
            return;
        ++revision_;
        if (count < cols_) {
            beginRemoveColumns({}, count, cols_ - 1);
            cols_ = count;
            if (keepCells)
                cells_.resize(std::size_t(cols_) * std::size_t(stride_));
            endRemoveColumns();
        } else {
            beginInsertColumns({}, cols_, count - 1);
            cols_ = count;
            if (keepCells)
                cells_.resize(std::size_t(cols_) * std::size_t(stride_));
            endInsertColumns();
        }
    }

    void SetRowCount(int count, bool keepCells = true)
    {
        count = std::max(1, count);
        if (count == rows_)
            return;
        ++revision_;
        if (count < rows_) {
            if (keepCells)  // cut cells are gone: rows added later start empty
                for (int c = 0; c < cols_; ++c)
                    for (int r = count; r < rows_; ++r)
                        cells_[std::size_t(c) * std::size_t(stride_) + std::size_t(r)] = QString();
            if (count == 1 && fixed_) {
                // The header row becomes an ordinary row and stays one.
                beginRemoveRows({}, 0, rows_ - 2);
                rows_ = 1;
                endRemoveRows();
                beginInsertRows({}, 0, 0);
                fixed_ = false;
                endInsertRows();
                emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
                emit fixedChanged();
            } else {
                beginRemoveRows({}, count - Offset(), rows_ - 1 - Offset());
                rows_ = count;
                endRemoveRows();
            }
            return;
        }
        if (keepCells && count > stride_) {
            // Room for more rows than asked, so that adding rows one by one stays cheap.
            const int stride = int(std::min<qint64>(INT_MAX, qint64(count) + count / 4 + 16));
            std::vector<QString> cells(std::size_t(cols_) * std::size_t(stride));
            for (int c = 0; c < cols_; ++c)
                for (int r = 0; r < rows_; ++r)
                    cells[std::size_t(c) * std::size_t(stride) + std::size_t(r)] =
                        std::move(cells_[std::size_t(c) * std::size_t(stride_) + std::size_t(r)]);
            cells_ = std::move(cells);
            stride_ = stride;
        }
        beginInsertRows({}, rows_ - Offset(), count - 1 - Offset());
        rows_ = count;
        endInsertRows();
    }

    // Takes over a whole table: the counts change as SetColCount and
    // SetRowCount would, then every text is replaced.
    void Adopt(StringTable&& table)
    {
        cells_.clear();
        stride_ = 0;
        SetColCount(table.cols, false);
        SetRowCount(table.rows, false);
        cells_ = std::move(table.cells);
        stride_ = table.rows;
        ++revision_;
        AllChanged();
    }

    StringTable Table() const
    {
        StringTable table(cols_, rows_);
        for (int c = 0; c < cols_; ++c)
            for (int r = 0; r < rows_; ++r)
                table.At(c, r) = Cell(c, r);
        return table;
    }

    QString* Column(int col) { return cells_.data() + std::size_t(col) * std::size_t(stride_); }

    void AllChanged()
    {
        if (updating_ > 0)
            return;
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, cols_ - 1));
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    }

    void DropFixedRow()
    {
        if (!fixed_)
            return;
        beginInsertRows({}, 0, 0);
        fixed_ = false;
        endInsertRows();
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        emit fixedChanged();
    }

    void RestoreFixedRow()
    {
        if (fixed_ || lostFixed_ || rows_ < 2)
            throw GridError();
        beginRemoveRows({}, 0, 0);
        fixed_ = true;
        endRemoveRows();
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        emit fixedChanged();
    }

    void MarkFixedLost() { lostFixed_ = true; }

    int cols_ = 1;
    int rows_ = 1;
    int stride_ = 1;
    bool fixed_ = false;
    bool lostFixed_ = false;
    int updating_ = 0;
    quint64 revision_ = 0;  // counts changes of counts and texts
    std::vector<QString> cells_ = std::vector<QString>(1);

signals:
    void fixedChanged();
};

namespace {

// Cells are drawn as plain text 2 pixels in from the left, never elided, so
// that a column fitted to its widest text shows all of it.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        painter->save();
        painter->setClipRect(opt.rect);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->setPen(opt.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(opt.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        painter->save();
        painter->setClipRect(rect);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

}  // namespace

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), model_(new StringGridModel(this))
{
    setHorizontalHeader(new GridHeader(this));
    setModel(model_);
    setItemDelegate(new CellDelegate(this));

    // Widths are measured per character; kerning would make drawn texts differ from them.
    QFont font;
    font.setKerning(false);
    setFont(font);

    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setShowGrid(true);
    setCornerButtonEnabled(false);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);

    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(0);
    header->setDefaultSectionSize(kDefaultColWidth);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);  // a press on the header row selects nothing
    header->setTextElideMode(Qt::ElideNone);
    header->setFixedHeight(kDefaultRowHeight);
    header->viewport()->installEventFilter(this);

    connect(model_, &StringGridModel::fixedChanged, this, [this] { SyncHeader(); });

    // The grid starts as 5 x 5 with the header row fixed.
    model_->SetColCount(5);
    model_->SetRowCount(5);
    model_->RestoreFixedRow();
    SyncHeader();
}

StringGrid::~StringGrid() = default;

void StringGrid::SyncHeader()
{
    horizontalHeader()->setVisible(model_->fixed_);
    EnsureCurrent();
}

void StringGrid::EnsureCurrent()
{
    if (!selectionModel() || currentIndex().isValid())
        return;
    const QModelIndex first = model_->index(0, 0);
    if (first.isValid())
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
}

int StringGrid::ColCount() const { return model_->cols_; }
int StringGrid::RowCount() const { return model_->rows_; }

void StringGrid::SetColCount(int count)
{
    model_->SetColCount(count);
    EnsureCurrent();
}

void StringGrid::SetRowCount(int count)
{
    model_->SetRowCount(count);
    if (model_->rows_ == 1)
        model_->MarkFixedLost();
    EnsureCurrent();
}

int StringGrid::FixedRows() const { return model_->fixed_ ? 1 : 0; }

void StringGrid::SetFixedRows(int count)
{
    if (count == FixedRows())
        return;
    if (count == 0) {
        model_->DropFixedRow();
        model_->MarkFixedLost();
    } else if (count == 1) {
        model_->RestoreFixedRow();
    } else {
        throw GridError();
    }
}

const QString& StringGrid::Cells(int col, int row) const { return model_->Cell(col, row); }

void StringGrid::SetCells(int col, int row, const QString& text)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        throw GridError();
    model_->SetCell(col, row, text);
}

int StringGrid::ColWidths(int col) const { return columnWidth(col); }

void StringGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount())
        throw GridError();
    setColumnWidth(col, std::max(0, width));
}

int StringGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void StringGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setDefaultSectionSize(height);
    horizontalHeader()->setFixedHeight(height);
}

int StringGrid::ViewRow(int row) const
{
    const int viewRow = row - model_->Offset();
    return viewRow >= 0 && row < RowCount() ? viewRow : -1;
}

int StringGrid::Col() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

int StringGrid::Row() const
{
    return currentIndex().isValid() ? currentIndex().row() + model_->Offset() : model_->Offset();
}

void StringGrid::SetCol(int col)
{
    if (col < 0 || col >= ColCount())
        throw GridError();
    const QModelIndex index = model_->index(ViewRow(Row()), col);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void StringGrid::SetRow(int row)
{
    const int viewRow = ViewRow(row);
    if (viewRow < 0)
        throw GridError();
    const QModelIndex index = model_->index(viewRow, std::min(Col(), ColCount() - 1));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

QRect StringGrid::Selection() const
{
    const QItemSelection selection = selectionModel()->selection();
    QRect range;
    for (const QItemSelectionRange& part : selection)
        range |= QRect(QPoint(part.left(), part.top() + model_->Offset()),
                       QPoint(part.right(), part.bottom() + model_->Offset()));
    if (range.isNull())
        range = QRect(Col(), Row(), 1, 1);
    return range;
}

void StringGrid::SetSelection(const QRect& range)
{
    const int top = ViewRow(range.top());
    const int bottom = ViewRow(range.bottom());
    if (top < 0 || bottom < 0 || range.left() < 0 || range.right() >= ColCount() || range.left() > range.right() ||
        top > bottom)
        throw GridError();
    const QItemSelection selection(model_->index(top, range.left()), model_->index(bottom, range.right()));
    selectionModel()->setCurrentIndex(model_->index(top, range.left()), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void StringGrid::MouseToCell(const QPoint& at, int& col, int& row) const
{
    col = -1;
    row = -1;
    const QHeaderView* header = horizontalHeader();
    if (header->isVisible()) {
        const QPoint inHeader = header->mapFrom(this, at);
        if (header->rect().contains(inHeader)) {
            col = header->logicalIndexAt(inHeader.x());
            row = 0;
            return;
        }
    }
    const QPoint inViewport = viewport()->mapFrom(this, at);
    if (!viewport()->rect().contains(inViewport))
        return;
    col = columnAt(inViewport.x());
    const int viewRow = rowAt(inViewport.y());
    row = viewRow < 0 ? -1 : viewRow + model_->Offset();
}

int StringGrid::TextWidth(const QString& text) const
{
    // Advances in 1/64 pixel, summed and rounded once, as the font engine does
    // for a whole text.
    if (advances_.empty())
        advances_.assign(0x10000, -1);
    qint64 width = 0;
    for (const QChar c : text) {
        if (c.isSurrogate())
            return QFontMetrics(font()).horizontalAdvance(text);
        int& advance = advances_[c.unicode()];
        if (advance < 0)
            advance = qRound(QFontMetricsF(font()).horizontalAdvance(c) * 64);
        width += advance;
    }
    return int((width + 32) / 64);
}

void StringGrid::Assign(StringTable table)
{
    const bool toOneRow = table.rows == 1;
    model_->Adopt(std::move(table));
    if (toOneRow)
        model_->MarkFixedLost();
    EnsureCurrent();
}

StringTable StringGrid::Table() const { return model_->Table(); }

quint64 StringGrid::Revision() const { return model_->revision_; }

void StringGrid::RemoveRows(int first, int count)
{
    const int rows = RowCount();
    if (first < 0 || count < 0 || first + count > rows)
        throw GridError();
    if (count == 0)
        return;
    ++model_->revision_;
    for (int c = 0; c < ColCount(); ++c) {
        QString* column = model_->Column(c);
        std::move(column + first + count, column + rows, column + first);
    }
    {
        UpdateScope scope(this);
        SetRowCount(rows - count);
        if (rows - count < 1)  // removing every row leaves one empty row
            for (int c = 0; c < ColCount(); ++c)
                model_->Column(c)[0] = QString();
    }
}

void StringGrid::PermuteRows(int first, const std::vector<int>& order)
{
    const int count = int(order.size());
    if (first < 0 || first + count > RowCount())
        throw GridError();
    std::vector<bool> seen(order.size(), false);
    for (const int row : order) {
        if (row < first || row >= first + count || seen[std::size_t(row - first)])
            throw GridError();
        seen[std::size_t(row - first)] = true;
    }
    bool moves = false;
    for (int i = 0; i < count && !moves; ++i)
        moves = order[std::size_t(i)] != first + i;
    if (!moves)
        return;
    ++model_->revision_;
    std::vector<QString> moved(order.size());
    for (int c = 0; c < ColCount(); ++c) {
        QString* column = model_->Column(c);
        for (int i = 0; i < count; ++i)
            moved[std::size_t(i)] = std::move(column[order[std::size_t(i)]]);
        std::move(moved.begin(), moved.end(), column + first);
    }
    model_->AllChanged();
}

StringGrid::UpdateScope::UpdateScope(StringGrid* grid) : grid_(grid) { ++grid_->model_->updating_; }

StringGrid::UpdateScope::~UpdateScope()
{
    if (--grid_->model_->updating_ == 0)
        grid_->model_->AllChanged();
}

void StringGrid::mousePressEvent(QMouseEvent* event)
{
    // Only the left button moves the current cell (or opens the editor on it).
    if (event->button() == Qt::LeftButton)
        QTableView::mousePressEvent(event);
    else
        event->accept();
    emit MouseDown(event->button(), event->modifiers(), viewport()->mapTo(this, event->position().toPoint()));
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        emit MouseDown(press->button(), press->modifiers(),
                       horizontalHeader()->viewport()->mapTo(this, press->position().toPoint()));
    }
    return QTableView::eventFilter(watched, event);
}

void StringGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        advances_.clear();
    QTableView::changeEvent(event);
}

void StringGrid::CommitEdit()
{
    if (!Editing())
        return;
    // The delegate's editor is the focused child of the viewport, or its only one.
    QWidget* editor = QApplication::focusWidget();
    if (!editor || !viewport()->isAncestorOf(editor))
        editor = viewport()->findChild<QLineEdit*>();
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

}  // namespace platform

#include "stringgrid.moc"
