#pragma once
// "Export..." of the station table: the desktop's file dialog offers the
// comma-separated text, the .xls sheet, an .xlsx workbook and an ADIF log; the folder and
// format chosen last are proposed again (QSettings). Every export replaces its
// file as a whole or not at all, also when the user cancels it.
#include "platform/stringgrid.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform {
class Progress;
}

namespace stations {

enum class ExportFormat { CommaText, Xls, Xlsx, Adif };

struct ExportTarget {
    QString path;
    ExportFormat format = ExportFormat::CommaText;
};

// Asks where to export, starting from `proposed`; nothing when the user cancels.
using ExportChooser = std::function<std::optional<ExportTarget>(QWidget* parent, const ExportTarget& proposed)>;
// Installs another chooser than the file dialog (tests); an empty one restores it.
void SetExportChooser(ExportChooser chooser);

// The whole "Export..." entry: ask, write, remember.
void ExportTable(QWidget* parent, const platform::StringGrid& table);

// The file for a target, replaced whole: the same bytes as SaveCommaText and
// SaveAsXls write, or the workbook of XlsxBytes.
void WriteExport(const platform::StringGrid& table, const ExportTarget& target, platform::Progress* progress = nullptr);

// One sheet, every non-empty cell a text cell (UTF-8, so any character),
// row 1 the table's header row (bold, frozen), columns as wide as their
// longest text. At most 1,048,576 rows and 32,767 characters a cell.
QByteArray XlsxBytes(const platform::StringGrid& table, platform::Progress* progress = nullptr);

}  // namespace stations
