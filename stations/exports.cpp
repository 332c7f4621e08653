#include "stations/exports.h"

#include "platform/progress.h"
#include "platform/settings.h"
#include "platform/wholefile.h"
#include "stations/logtable.h"
#include "stations/stationfile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <stdexcept>

namespace stations {

namespace {

[[noreturn]] void Raise(const QString& message) { throw std::runtime_error(message.toStdString()); }

struct Format {
    ExportFormat format;
    const char* key;        // in the settings
    const char* extension;  // with its dot
    const char* filter;     // in the file dialog
};

const Format kFormats[] = {
    {ExportFormat::CommaText, "csv", ".csv", "Comma-separated text (*.csv)"},
    {ExportFormat::Xls, "xls", ".xls", "Excel 97-2003 sheet (*.xls)"},
    {ExportFormat::Xlsx, "xlsx", ".xlsx", "Excel workbook (*.xlsx)"},
    {ExportFormat::Adif, "adi", ".adi", "ADIF log (*.adi)"},
};

const Format& FormatOf(ExportFormat format)
{
    for (const Format& f : kFormats)
        if (f.format == format)
            return f;
    return kFormats[0];
}

ExportChooser& Chooser()
{
    static ExportChooser chooser;
    return chooser;
}


// The desktop's save dialog with the formats above. A name ending in one of
// their extensions takes that format; any other name gets the chosen one's.
std::optional<ExportTarget> AskWithFileDialog(QWidget* parent, const ExportTarget& proposed)
{
    QStringList filters;
    for (const Format& f : kFormats)
        filters << QString::fromLatin1(f.filter);
    QString selected = QString::fromLatin1(FormatOf(proposed.format).filter);
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Export the station table"),
                                                      proposed.path, filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
        return std::nullopt;
    for (const Format& f : kFormats)
        if (path.endsWith(QLatin1String(f.extension), Qt::CaseInsensitive))
            return ExportTarget{path, f.format};
    for (const Format& f : kFormats)
        if (selected == QLatin1String(f.filter))
            return ExportTarget{path + QLatin1String(f.extension), f.format};
    return ExportTarget{path + QLatin1String(".csv"), ExportFormat::CommaText};
}

[[noreturn]] void CannotCreate(const QString& name, const platform::FileError& error)
{
    Raise(QStringLiteral("Cannot create file \"%1\". %2").arg(QFileInfo(name).absoluteFilePath(), error.reason()));
}

// The workbook is freed however the export ends; closing it writes the file.
class Workbook {
public:
    Workbook(const QByteArray& path, const QByteArray& tmpdir)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;  // rows go to a temporary file as they are written
        options.tmpdir = const_cast<char*>(tmpdir.constData());
        book_ = workbook_new_opt(path.constData(), &options);
        if (!book_)
            Raise(QStringLiteral("The .xlsx workbook could not be started (out of memory?). Nothing was written."));
    }
    ~Workbook()
    {
        if (book_)
            lxw_workbook_free(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() { return book_; }
    lxw_error Close()
    {
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;  // workbook_close frees it in every case
        return error;
    }

private:
    lxw_workbook* book_ = nullptr;
};

// Excel's column width is in characters of its default font; a few more
// for the cell's margins.
double ColumnWidth(int characters) { return std::min(255.0, std::max(4, characters) + 2.0); }

}  // namespace

void SetExportChooser(ExportChooser chooser) { Chooser() = std::move(chooser); }

QByteArray XlsxBytes(const platform::StringGrid& table, platform::Progress* progress)
{
    const int cols = table.ColCount();
    const int rows = table.RowCount();
    const QLocale english(QLocale::English);
    if (rows > LXW_ROW_MAX)
        Raise(QStringLiteral("The table has %1 rows; a .xlsx sheet holds at most 1,048,576. Nothing was written.")
                  .arg(english.toString(rows)));
    if (cols > LXW_COL_MAX)
        Raise(QStringLiteral("The table has %1 columns; a .xlsx sheet holds at most 16,384. Nothing was written.")
                  .arg(english.toString(cols)));

    if (progress)
        progress->Stage(QStringLiteral("Writing the .xlsx workbook..."), qint64(rows) * 2);
    std::vector<int> widths(std::size_t(cols), 0);
    for (int r = 0; r < rows; ++r) {
        if (progress)
            progress->StepOrThrow(r);
        for (int c = 0; c < cols; ++c) {
            const QString& text = table.Cells(c, r);
            if (text.size() > 32767)
                Raise(QStringLiteral("The cell at column %1, row %2 holds %3 characters; a .xlsx cell holds at most "
                                     "32,767. Nothing was written.")
                          .arg(c)
                          .arg(r)
                          .arg(english.toString(text.size())));
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], int(text.size()));
        }
    }

    QTemporaryDir folder;
    if (!folder.isValid())
        Raise(QStringLiteral("No temporary folder for the .xlsx workbook: %1. Nothing was written.")
                  .arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("stations.xlsx"));
    Workbook book(QFile::encodeName(path), QFile::encodeName(folder.path()));
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), "Stations");
    lxw_format* header = workbook_add_format(book.get());
    if (!sheet || !header)
        Raise(QStringLiteral("The .xlsx workbook could not be started (out of memory?). Nothing was written."));
    format_set_bold(header);
    for (int c = 0; c < cols; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), ColumnWidth(widths[std::size_t(c)]), nullptr);
    if (rows > 1)
        worksheet_freeze_panes(sheet, 1, 0);

    for (int r = 0; r < rows; ++r) {
        if (progress)
            progress->StepOrThrow(qint64(rows) + r);
        for (int c = 0; c < cols; ++c) {
            const QString& text = table.Cells(c, r);
            if (text.isEmpty())
                continue;
            const lxw_error error = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                           text.toUtf8().constData(), r == 0 ? header : nullptr);
            if (error != LXW_NO_ERROR)
                Raise(QStringLiteral("The cell at column %1, row %2 cannot go into a .xlsx sheet: %3. Nothing was "
                                     "written.")
                          .arg(c)
                          .arg(r)
                          .arg(QString::fromUtf8(lxw_strerror(error))));
        }
    }
    // Packing the archive is one library call that cannot look at Cancel; a
    // Cancel pressed meanwhile is honoured once it returns, before any file
    // of the user's is touched.
    if (progress)
        progress->Stage(QStringLiteral("Packing the .xlsx workbook..."), 0);
    const lxw_error error = book.Close();
    if (progress)
        progress->CheckNow();
    if (error != LXW_NO_ERROR)
        Raise(QStringLiteral("The .xlsx workbook could not be written: %1. Nothing was written.")
                  .arg(QString::fromUtf8(lxw_strerror(error))));
    return platform::ReadWholeFile(path);
}

void WriteExport(const platform::StringGrid& table, const ExportTarget& target, platform::Progress* progress)
{
    QByteArray bytes;
    switch (target.format) {
    case ExportFormat::CommaText:
        bytes = CommaText(table, progress);
        break;
    case ExportFormat::Xls:
        bytes = XlsBytes(table, progress);
        break;
    case ExportFormat::Xlsx:
        bytes = XlsxBytes(table, progress);
        break;
    case ExportFormat::Adif:
        bytes = AdifBytes(table);
        break;
    }
    // The last look at Cancel: from here the file is replaced whole.
    if (progress)
        progress->CheckNow();
    try {
        platform::ReplaceWholeFile(target.path, bytes);
    } catch (const platform::FileError& error) {
        CannotCreate(target.path, error);
    }
}

void ExportTable(QWidget* parent, const platform::StringGrid& table)
{
    QSettings settings = platform::ProgramSettings();
    ExportTarget proposed;
    const QString key = settings.value(QStringLiteral("export/format")).toString();
    for (const Format& f : kFormats)
        if (key == QLatin1String(f.key))
            proposed.format = f.format;
    QString folder = settings.value(QStringLiteral("export/folder")).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::currentPath();
    proposed.path = QDir(folder).filePath(QStringLiteral("stations") + QLatin1String(FormatOf(proposed.format).extension));

    const std::optional<ExportTarget> target =
        Chooser() ? Chooser()(parent, proposed) : AskWithFileDialog(parent, proposed);
    if (!target)
        return;
    // Remembered even if the write fails: the user chose them.
    settings.setValue(QStringLiteral("export/folder"), QFileInfo(target->path).absolutePath());
    settings.setValue(QStringLiteral("export/format"), QString::fromLatin1(FormatOf(target->format).key));
    settings.sync();

    platform::Progress progress(parent, QStringLiteral("Exporting the station table..."));
    WriteExport(table, *target, &progress);
}

}  // namespace stations
