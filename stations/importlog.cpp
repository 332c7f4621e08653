#include "stations/importlog.h"

#include "platform/progress.h"
#include "platform/settings.h"
#include "platform/wholefile.h"
#include "stations/logtable.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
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
    // The counts make the box's text, the contacts one by one its details.
    const int counts = report.indexOf(QStringLiteral("\n\n"));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Import"), report.left(counts), QMessageBox::Ok, parent);
    if (counts >= 0) {
        const QString contacts = report.mid(counts + 2);
        box.setDetailedText(contacts);
        box.setInformativeText(contacts.section(QLatin1Char('\n'), 0, 9));
    }
    box.exec();
}

QString Contacts(int n) { return n == 1 ? QStringLiteral("1 contact") : QStringLiteral("%1 contacts").arg(n); }

}  // namespace

void SetImportQuestions(ImportQuestions questions) { Questions() = std::move(questions); }

ImportOutcome ImportLogFile(platform::StringGrid& table, const QString& path, bool append,
                            platform::Progress* progress)
{
    const QByteArray bytes = platform::ReadWholeFile(path);
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    const QString file = QFileInfo(path).absoluteFilePath();
    ImportOutcome outcome;
    logs::ParseStep step;
    if (progress) {
        progress->Stage(QStringLiteral("Reading the log..."), qint64(bytes.size()));
        step = [progress](std::size_t done) { progress->StepOrThrow(qint64(done)); };
    }
    try {
        outcome.log = logs::ParseLog(text, logs::DetectFormat(text, QFileInfo(path).fileName().toStdString()), step);
    } catch (const logs::LogError& error) {
        throw std::runtime_error(
            QStringLiteral("\"%1\": %2. Nothing was imported.").arg(file, QString::fromStdString(error.what())).toStdString());
    }
    // Replacing the stations with none would empty the table for a log that
    // only lacked its grids.
    if (!append && outcome.log.rows.empty())
        throw std::runtime_error(
            QStringLiteral("\"%1\": no contact in this log has a usable grid; the table is unchanged.").arg(file).toStdString());
    table.Assign(TableWithLog(table.Table(), outcome.log, append, progress, &outcome.mergedContacts));
    return outcome;
}

QString ImportReport(const logs::LogImport& log, int mergedContacts)
{
    // The kinds of skip in the order the counts name them.
    static const std::pair<logs::SkipKind, const char*> kKinds[] = {
        {logs::SkipKind::NoGrid, "without a grid"},
        {logs::SkipKind::BadGrid, "with a grid that is no locator"},
        {logs::SkipKind::NoCall, "without a call sign"},
        {logs::SkipKind::NotCounted, "not counted in the log (X-QSO or duplicate)"},
        {logs::SkipKind::Unfinished, "after the last record, without its end"},
    };
    int rowContacts = 0;
    for (const logs::StationRow& row : log.rows)
        rowContacts += row.contacts;
    int skipped = 0, noBand = 0, renamed = 0;
    for (const logs::Skipped& s : log.skipped) {
        skipped += s.RowAdded() ? 0 : 1;
        noBand += s.kind == logs::SkipKind::NoBand ? 1 : 0;
        renamed += s.kind == logs::SkipKind::NameChanged ? 1 : 0;
    }
    QStringList counts;
    if (skipped) {
        QStringList kinds;
        for (const auto& [kind, words] : kKinds) {
            const auto n = std::count_if(log.skipped.begin(), log.skipped.end(),
                                         [kind = kind](const logs::Skipped& s) { return s.kind == kind; });
            if (n)
                kinds << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(words));
        }
        counts << QStringLiteral("%1 of %2 skipped: %3")
                      .arg(skipped)
                      .arg(Contacts(skipped + rowContacts))
                      .arg(kinds.join(QStringLiteral(", ")));
    }
    if (noBand)
        counts << QStringLiteral("%1 added without a band.").arg(Contacts(noBand));
    if (mergedContacts)
        counts << QStringLiteral("%1 merged into stations already in the table (same call and grid).")
                      .arg(Contacts(mergedContacts));
    if (renamed)
        counts << QStringLiteral("%1 with a name the station file cannot hold as it stands; the characters "
                                 "were replaced by the closest Latin letters.")
                      .arg(Contacts(renamed));
    if (!log.sentFrom.empty()) {
        QStringList grids;
        for (const std::string& grid : log.sentFrom)
            grids << QString::fromStdString(grid);
        counts << QStringLiteral("The log was sent from %1 grids: %2; none is offered as the home grid.")
                      .arg(grids.size())
                      .arg(grids.join(QStringLiteral(", ")));
    }
    if (counts.isEmpty())
        return {};
    QStringList lines;
    for (const logs::Skipped& s : log.skipped)
        lines << QStringLiteral("%1, line %2: %3")
                     .arg(s.call.empty() ? QStringLiteral("(no call)") : QString::fromStdString(s.call))
                     .arg(s.line)
                     .arg(QString::fromStdString(s.why));
    return lines.isEmpty() ? counts.join(QLatin1Char('\n'))
                           : counts.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

QString ImportIntoTable(QWidget* parent, platform::StringGrid& table, bool* replaced,
                        const std::function<bool()>& mayReplace, QString* logPath)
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
    if (mode == 0 || (mode == 1 && mayReplace && !mayReplace()))
        return {};

    ImportOutcome outcome;
    {
        platform::Progress progress(parent, QStringLiteral("Reading the log..."));
        outcome = ImportLogFile(table, path, mode == 2, &progress);
    }
    if (replaced)
        *replaced = mode == 1;
    if (logPath)
        *logPath = path;
    const logs::LogImport& log = outcome.log;
    const QString report = ImportReport(log, outcome.mergedContacts);
    if (!report.isEmpty())
        q.showReport ? q.showReport(parent, report) : ShowReport(parent, report);
    // A log that gave the table nothing gives it no home grid either.
    QString own = log.rows.empty() ? QString() : QString::fromStdString(log.ownLocator);
    if (!own.isEmpty() && !(q.useOwnLocator ? q.useOwnLocator(parent, own) : AskOwnLocator(parent, own)))
        own.clear();
    return own;
}

}  // namespace stations
