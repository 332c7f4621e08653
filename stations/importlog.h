#pragma once
// "Import..." of the station table: a contest or logbook file (ADIF .adi/.adx,
// Cabrillo, EDI) read into the table, replacing its stations or after them.
// The table changes only once the whole file is read and placed; a refused
// file or a cancel leaves it as it was.
#include "logs/logimport.h"
#include "platform/stringgrid.h"

#include <QString>

#include <functional>

class QWidget;

namespace platform {
class Progress;
}

namespace stations {

// Reads `path` and puts its stations into `table`. Raises with a message
// naming the file and line for a file it refuses, and platform::Cancelled
// when the user cancels; either way the table is untouched.
logs::LogImport ImportLogFile(platform::StringGrid& table, const QString& path, bool append,
                              platform::Progress* progress = nullptr);

// The questions of "Import...", replaceable in tests.
struct ImportQuestions {
    // The file to read; empty when the user cancels.
    std::function<QString(QWidget* parent, const QString& folder)> file;
    // 1 replace, 2 append, 0 cancel.
    std::function<int(QWidget* parent)> replaceOrAppend;
    // Whether to take the log's own locator as the home grid.
    std::function<bool(QWidget* parent, const QString& locator)> useOwnLocator;
    // The contacts that gave no row (or no band), shown after the import.
    std::function<void(QWidget* parent, const QString& report)> showReport;
};
void SetImportQuestions(ImportQuestions questions);  // empty members: the desktop's dialogs

// The whole "Import..." entry. Answers the own locator the user took as the
// home grid, or an empty text.
QString ImportIntoTable(QWidget* parent, platform::StringGrid& table);

// The report of skipped contacts: "CALL, line N: why" a line.
QString SkippedReport(const logs::LogImport& log);

}  // namespace stations
