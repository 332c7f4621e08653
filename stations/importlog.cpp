#include "stations/importlog.h"

#include "platform/progress.h"
#include "platform/wholefile.h"
#include "stations/gssheet.h"
#include "stations/logtable.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include "platform/settings.h"

#include <stdexcept>

namespace stations {

namespace {

ImportQuestions& Questions()
{
    static ImportQuestions questions;
    return questions;
}


QString AskFile(QWidget* parent, const QString& folder)
{
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("Import a log into the station table"), folder,
        QStringLiteral("Contest logs (*.adi *.adif *.adx *.log *.cbr *.edi);;ADIF (*.adi *.adif *.adx);;"
                       "Cabrillo (*.log *.cbr);;EDI (*.edi);;All files (*)"));
}

int AskReplaceOrAppend(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Import"),
                    QStringLiteral("Replace the stations of the table with the log's, or add them after the last station?"),
                    QMessageBox::Cancel, parent);
    QPushButton* replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    QPushButton* append = box.addButton(QStringLiteral("&Append"), QMessageBox::AcceptRole);
    box.setDefaultButton(append);
    box.exec();
    return box.clickedButton() == replace ? 1 : box.clickedButton() == append ? 2 : 0;
}

bool AskOwnLocator(QWidget* parent, const QString& locator)
{
    return QMessageBox::question(parent, QStringLiteral("Import"),
                                 QStringLiteral("The log names %1 as the operator's locator. Use it as the home grid "
                                                "for this table's Calculate? (The home station is not changed.)")
                                     .arg(locator)) == QMessageBox::Yes;
}

void ShowReport(QWidget* parent, const QString& report)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Import"),
                    QStringLiteral("Some contacts gave no row or no band:"), QMessageBox::Ok, parent);
    box.setDetailedText(report);
    box.setInformativeText(report.section(QLatin1Char('\n'), 0, 9));
    box.exec();
}

}  // namespace

void SetImportQuestions(ImportQuestions questions) { Questions() = std::move(questions); }

logs::LogImport ImportLogFile(platform::StringGrid& table, const QString& path, bool append,
                              platform::Progress* progress)
{
    const QByteArray bytes = platform::ReadWholeFile(path);
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    logs::LogImport log;
    try {
        log = logs::ParseLog(text, logs::DetectFormat(text, QFileInfo(path).fileName().toStdString()));
    } catch (const logs::LogError& error) {
        throw std::runtime_error(QStringLiteral("\"%1\": %2. Nothing was imported.")
                                     .arg(QFileInfo(path).absoluteFilePath(), QString::fromStdString(error.what()))
                                     .toStdString());
    }
    table.Assign(TableWithLog(table.Table(), log, append, progress));
    return log;
}

QString SkippedReport(const logs::LogImport& log)
{
    QStringList lines;
    for (const logs::Skipped& s : log.skipped)
        lines << QStringLiteral("%1, line %2: %3")
                     .arg(s.call.empty() ? QStringLiteral("(no call)") : QString::fromStdString(s.call))
                     .arg(s.line)
                     .arg(QString::fromStdString(s.why));
    return lines.join(QLatin1Char('\n'));
}

QString ImportIntoTable(QWidget* parent, platform::StringGrid& table)
{
    const ImportQuestions& q = Questions();
    QSettings settings = platform::ProgramSettings();
    QString folder = settings.value(QStringLiteral("import/folder")).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::currentPath();
    const QString path = q.file ? q.file(parent, folder) : AskFile(parent, folder);
    if (path.isEmpty())
        return {};
    settings.setValue(QStringLiteral("import/folder"), QFileInfo(path).absolutePath());
    settings.sync();
    const int mode = q.replaceOrAppend ? q.replaceOrAppend(parent) : AskReplaceOrAppend(parent);
    if (mode == 0)
        return {};

    logs::LogImport log;
    {
        platform::Progress progress(parent, QStringLiteral("Importing the log..."));
        log = ImportLogFile(table, path, mode == 2, &progress);
    }
    if (!log.skipped.empty()) {
        const QString report = SkippedReport(log);
        q.showReport ? q.showReport(parent, report) : ShowReport(parent, report);
    }
    QString own = QString::fromStdString(log.ownLocator);
    if (!own.isEmpty() && !(q.useOwnLocator ? q.useOwnLocator(parent, own) : AskOwnLocator(parent, own)))
        own.clear();
    // The station window keeps the table's file and home grid.
    if (gridspreadsheet && &table == gridspreadsheet->StringGrid1)
        gridspreadsheet->TableImported(mode == 1, own);
    return own;
}

}  // namespace stations
