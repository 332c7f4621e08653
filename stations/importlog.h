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

struct ImportOutcome {
    logs::LogImport log;
    int mergedContacts = 0;  // contacts that went into stations already in the table
};

// Reads `path` and puts its stations into `table`; the progress covers the
// read of the file and the placing of its rows. Raises with a message naming
// the file and line for a file it refuses (and for a Replace that would leave
// no station), and platform::Cancelled when the user cancels; either way the
// table is untouched.
ImportOutcome ImportLogFile(platform::StringGrid& table, const QString& path, bool append,
                            platform::Progress* progress = nullptr);

// The questions of "Import...", replaceable in tests.
struct ImportQuestions {
    // The file to read; empty when the user cancels.
    std::function<QString(QWidget* parent, const QString& folder)> file;
    // 1 replace, 2 append, 0 cancel.
    std::function<int(QWidget* parent)> replaceOrAppend;
    // Whether to take the log's own locator as the home grid.
    std::function<bool(QWidget* parent, const QString& locator)> useOwnLocator;
    // The report of the import (skipped and merged contacts, changed names),
    // shown after the import when there is any.
    std::function<void(QWidget* parent, const QString& report)> showReport;
};
void SetImportQuestions(ImportQuestions questions);  // empty members: the desktop's dialogs

// The whole "Import..." entry. Answers the own locator the user took as the
// home grid, or an empty text; `replaced` tells whether the table's stations
// were replaced and `logPath` names the log read. `mayReplace` is asked once
// the user chose Replace, before anything is read: false cancels the import.
QString ImportIntoTable(QWidget* parent, platform::StringGrid& table, bool* replaced = nullptr,
                        const std::function<bool()>& mayReplace = {}, QString* logPath = nullptr);

// The report of an import: the counts first ("45 of 536 contacts skipped: 45
// without a grid", the contacts merged into existing stations, the names
// changed), then "CALL, line N: why" a line. Empty when there is nothing to say.
QString ImportReport(const logs::LogImport& log, int mergedContacts = 0);

}  // namespace stations
