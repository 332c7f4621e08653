#include "stations/logtable.h"

#include "platform/progress.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace stations {

namespace {

// A band of its own in "Other1": one without a column.
bool IsOtherBand(const std::string& word)
{
    return logs::IsAdifBand(word) &&
           std::find_if(std::begin(logs::kColumnBands), std::end(logs::kColumnBands),
                        [&](const char* band) { return word == band; }) == std::end(logs::kColumnBands);
}

std::string Utf8(const QString& text) { return text.trimmed().toStdString(); }

}  // namespace

std::vector<logs::StationRow> StationRowsOf(const platform::StringTable& table)
{
    std::vector<logs::StationRow> rows;
    auto cell = [&table](int col, int row) { return col < table.cols ? table.At(col, row) : QString(); };
    for (int r = 1; r < table.rows; ++r) {
        logs::StationRow row;
        row.grid = Utf8(cell(kGridColumn, r));
        row.call = Utf8(cell(kCallColumn, r));
        if (row.grid.empty() && row.call.empty())
            continue;
        row.name = Utf8(cell(kNameColumn, r));
        for (int b = 0; b < logs::kOther; ++b)
            row.marks[std::size_t(b)] = !cell(kFirstBandColumn + b, r).trimmed().isEmpty();
        const QStringList words = cell(kFirstBandColumn + logs::kOther, r).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& word : words) {
            const std::string band = word.toLower().toStdString();
            if (IsOtherBand(band) && std::find(row.otherBands.begin(), row.otherBands.end(), band) == row.otherBands.end())
                row.otherBands.push_back(band);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

platform::StringTable TableWithLog(const platform::StringTable& current, const logs::LogImport& log, bool append,
                                   platform::Progress* progress)
{
    int first = 1;
    if (append) {
        // After the last row holding any text.
        for (int r = current.rows - 1; r >= 1 && first == 1; --r)
            for (int c = 0; c < current.cols; ++c)
                if (!current.At(c, r).isEmpty()) {
                    first = r + 1;
                    break;
                }
    }
    const qint64 wanted = qint64(first) + qint64(log.rows.size());
    if (wanted > INT_MAX)
        throw std::runtime_error("The log has more contacts than the station table can hold. Nothing was imported.");
    const int cols = std::max(current.cols, kLogColumns);
    const int rows = append ? std::max(current.rows, int(wanted)) : std::max(int(wanted), 2);
    platform::StringTable table(cols, rows);
    const int keptRows = append ? current.rows : 1;
    for (int c = 0; c < current.cols; ++c)
        for (int r = 0; r < std::min(keptRows, rows); ++r)
            table.At(c, r) = current.At(c, r);
    if (progress)
        progress->Stage(QStringLiteral("Importing the log..."), qint64(log.rows.size()));
    const QString mark = QStringLiteral("X");
    for (std::size_t i = 0; i < log.rows.size(); ++i) {
        if (progress)
            progress->StepOrThrow(qint64(i));
        const logs::StationRow& row = log.rows[i];
        const int r = first + int(i);
        table.At(kGridColumn, r) = QString::fromStdString(row.grid);
        table.At(kCallColumn, r) = QString::fromStdString(row.call);
        table.At(kNameColumn, r) = QString::fromStdString(row.name);
        for (int b = 0; b < logs::kOther; ++b)
            if (row.marks[std::size_t(b)])
                table.At(kFirstBandColumn + b, r) = mark;
        QStringList others;
        for (const std::string& band : row.otherBands)
            others << QString::fromStdString(band);
        table.At(kFirstBandColumn + logs::kOther, r) = others.join(QLatin1Char(' '));
    }
    return table;
}

QByteArray AdifBytes(const platform::StringTable& table)
{
    const std::string text = logs::AdiText(StationRowsOf(table));
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray AdifBytes(const platform::StringGrid& table) { return AdifBytes(table.Table()); }

}  // namespace stations
