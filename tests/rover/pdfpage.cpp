#include "pdfpage.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

namespace {

bool Run(const QString& program, const QStringList& args, QByteArray& out, QString& error)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        error = program + QStringLiteral(" could not be started (poppler-utils missing?)re");
        return false;
    }
    process.waitForFinished(60000);
    out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    return true;
}

QString Unescape(const QString& html) { return QTextDocumentFragment::fromHtml(html).toPlainText(); }

}  // namespace

PdfDocument ReadPdf(const QString& path)
{
    PdfDocument doc;
    QByteArray out;
    if (!Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}, out, doc.error))
        return doc;
    const QString html = QString::fromUtf8(out);

    static const QRegularExpression pageRe(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordRe(
        QStringLiteral(R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">(.*?)</word>)re"));
    qsizetype at = 0;
    QRegularExpressionMatch page = pageRe.match(html, at);
    while (page.hasMatch()) {
        PdfPage p;
        p.width = page.captured(1).toDouble();
        p.height = page.captured(2).toDouble();
        const QRegularExpressionMatch next = pageRe.match(html, page.capturedEnd());
        const qsizetype end = next.hasMatch() ? next.capturedStart() : html.size();
        auto words = wordRe.globalMatch(html.mid(page.capturedEnd(), end - page.capturedEnd()));
        while (words.hasNext()) {
            const QRegularExpressionMatch w = words.next();
            p.words.push_back({Unescape(w.captured(5)), w.captured(1).toDouble(), w.captured(2).toDouble(),
                               w.captured(3).toDouble(), w.captured(4).toDouble()});
        }
        doc.pages.push_back(std::move(p));
        page = next;
    }

    if (!Run(QStringLiteral("pdfinfo"), {path}, out, doc.error))
        return doc;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Title:")))
            doc.title = line.mid(6).trimmed();

    if (!Run(QStringLiteral("pdffonts"), {path}, out, doc.error))
        return doc;
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {  // after the heading and its rule
        QString name = lines[i].section(QLatin1Char(' '), 0, 0);
        doc.fonts << name.mid(name.indexOf(QLatin1Char('+')) + 1);
    }
    return doc;
}

GreyImage RenderPdf(const QString& path, int dpi)
{
    GreyImage image;
    QTemporaryDir dir;
    QByteArray out;
    QString error;
    const QString base = dir.filePath(QStringLiteral("page"));
    if (!Run(QStringLiteral("pdftoppm"),
             {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
              QStringLiteral("1"), QStringLiteral("-singlefile"), path, base},
             out, error))
        return image;
    QFile file(base + QStringLiteral(".pgm"));
    if (!file.open(QIODevice::ReadOnly))
        return image;
    const QByteArray bytes = file.readAll();
    // Binary PGM: "P5", width, height, maximum, one whitespace, then the pixels.
    static const QRegularExpression headerRe(QStringLiteral(R"re(^P5\s+(\d+)\s+(\d+)\s+(\d+)\s)re"));
    const QRegularExpressionMatch header = headerRe.match(QString::fromLatin1(bytes.left(64)));
    if (!header.hasMatch())
        return image;
    image.width = header.captured(1).toInt();
    image.height = header.captured(2).toInt();
    const qsizetype start = header.capturedLength();
    if (bytes.size() - start < qsizetype(image.width) * image.height)
        return {};
    image.pixels.assign(bytes.begin() + start, bytes.begin() + start + qsizetype(image.width) * image.height);
    return image;
}
