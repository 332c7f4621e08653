#include "privatecups.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

const QStringList kSbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};

QString Find(const QString& program)
{
    QString path = QStandardPaths::findExecutable(program);
    return path.isEmpty() ? QStandardPaths::findExecutable(program, kSbin) : path;
}

bool Write(const QString& path, const QString& text, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        return false;
    file.close();
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

// Whether a server answers on the socket.
bool Answers(const QString& socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

PrivateCups::PrivateCups() = default;

PrivateCups::~PrivateCups() { Stop(); }

QString PrivateCups::Unavailable()
{
    for (const char* program : {"cupsd", "lpadmin"})
        if (Find(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("%1 is not installed (Debian packages cups and cups-client; make deps installs them)")
                .arg(QString::fromLatin1(program));
    if (!QFileInfo(QStringLiteral("/usr/lib/cups")).isDir())
        return QStringLiteral("/usr/lib/cups is missing (package cups-daemon)");
    return {};
}

QString PrivateCups::Socket() const { return dir_.filePath(QStringLiteral("cups.sock")); }

QString PrivateCups::JobsFolder() const { return dir_.filePath(QStringLiteral("jobs")); }

bool PrivateCups::Start()
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = dir_.path();
    QDir top(root);
    for (const char* sub : {"conf", "spool/tmp", "state", "cache", "log", "bin/backend", "jobs"})
        if (!top.mkpath(QString::fromLatin1(sub))) {
            error_ = QStringLiteral("cannot make %1 in %2").arg(QString::fromLatin1(sub), root);
            return false;
        }

    // The server's helper programs are the system's, except for the backends:
    // only ours, so no job can leave for a real device.
    QDir system(QStringLiteral("/usr/lib/cups"));
    for (const QString& entry : system.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry != QLatin1String("backend"))
            QFile::link(system.filePath(entry), top.filePath(QStringLiteral("bin/") + entry));

    // Run by cupsd with: job-id user title copies options [file]. Mode 0700
    // makes a root cupsd run it as root, as its owner, rather than as lp.
    const QString jobs = JobsFolder();
    const QString backend =
        QStringLiteral("#!/bin/sh\n"
                       "# Without arguments a backend lists the devices it offers.\n"
                       "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture to a folder\"'; exit 0; }\n"
                       "out='%1'/job$1\n"
                       "if [ -n \"$6\" ]; then cp \"$6\" \"$out.tmp\"; else cat >\"$out.tmp\"; fi || exit 1\n"
                       "printf '%s' \"$3\" >\"$out.title\" || exit 1\n"
                       "mv \"$out.tmp\" \"$out.doc\"\n")
            .arg(jobs);
    const QString files =
        QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nStateDir %1/state\n"
                       "CacheDir %1/cache\nServerBin %1/bin\nDataDir /usr/share/cups\n"
                       "DocumentRoot /usr/share/cups/doc-root\nErrorLog %1/log/error_log\n"
                       "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nSandboxing Relaxed\n")
            .arg(root);
    // Reached only through its socket in our private folder; anyone there may do anything.
    const QString server = QStringLiteral(
                               "Listen %1\nLogLevel info\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                               .arg(Socket());
    if (!Write(top.filePath(QStringLiteral("bin/backend/capture")), backend,
               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
        !Write(top.filePath(QStringLiteral("conf/cups-files.conf")), files) ||
        !Write(top.filePath(QStringLiteral("conf/cupsd.conf")), server)) {
        error_ = QStringLiteral("cannot write the configuration in %1").arg(root);
        return false;
    }

    // The server ends with the test process, even one that crashes.
    QStringList args = {QStringLiteral("-f"), QStringLiteral("-c"), top.filePath(QStringLiteral("conf/cupsd.conf")),
                        QStringLiteral("-s"), top.filePath(QStringLiteral("conf/cups-files.conf"))};
    QString program = Find(QStringLiteral("cupsd"));
    const QString setpriv = Find(QStringLiteral("setpriv"));
    if (!setpriv.isEmpty()) {
        args.prepend(program);
        args.prepend(QStringLiteral("--pdeathsig=TERM"));
        program = setpriv;
    }
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    cupsd_.start(program, args);
    if (!cupsd_.waitForStarted(10000)) {
        error_ = QStringLiteral("cupsd did not start: ") + cupsd_.errorString();
        return false;
    }

    // Ready once its socket answers.
    const QDeadlineTimer deadline(15000);
    for (;;) {
        if (Answers(Socket()))
            break;
        if (cupsd_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            error_ = QStringLiteral("cupsd is not answering on %1\n%2").arg(Socket(), Log());
            return false;
        }
        QThread::msleep(50);
    }

    qputenv("CUPS_SERVER", Socket().toLocal8Bit());
    return Run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("Capture"), QStringLiteral("-E"),
                                           QStringLiteral("-v"), QStringLiteral("capture:/")}) &&
           SetDefault(QStringLiteral("Capture"));
}

bool PrivateCups::AddQueue(const QString& name, int dpi, const Paper& paper)
{
    // "application/pdf 0 -": the printer takes PDF itself, so CUPS runs no
    // filter and the backend receives the file as the application sent it.
    // PPD areas count from the bottom left; Paper's from the top left.
    const QString size = QString::fromLatin1(paper.name);
    const QString dims = QStringLiteral("%1 %2").arg(paper.width).arg(paper.height);
    const QString area = QStringLiteral("%1 %2 %3 %4")
                             .arg(paper.left)
                             .arg(paper.height - paper.bottom)
                             .arg(paper.right)
                             .arg(paper.height - paper.top);
    const QString ppd = QStringLiteral(
                            "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                            "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"CAPTURE.PPD\"\n"
                            "*Manufacturer: \"Test\"\n*Product: \"(Capture)\"\n*ModelName: \"Capture %1 dpi\"\n"
                            "*ShortNickName: \"Capture %1 dpi\"\n*NickName: \"Capture %1 dpi\"\n"
                            "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                            "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
                            "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                            "*cupsFilter: \"application/pdf 0 -\"\n"
                            "*OpenUI *PageSize/Media Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
                            "*DefaultPageSize: %2\n"
                            "*PageSize %2/%2: \"<</PageSize[%3]>>setpagedevice\"\n"
                            "*CloseUI: *PageSize\n"
                            "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
                            "*DefaultPageRegion: %2\n"
                            "*PageRegion %2/%2: \"<</PageSize[%3]>>setpagedevice\"\n"
                            "*CloseUI: *PageRegion\n"
                            "*DefaultImageableArea: %2\n*ImageableArea %2/%2: \"%4\"\n"
                            "*DefaultPaperDimension: %2\n*PaperDimension %2/%2: \"%3\"\n"
                            "*OpenUI *Resolution/Resolution: PickOne\n*OrderDependency: 10 AnySetup *Resolution\n"
                            "*DefaultResolution: %1dpi\n"
                            "*Resolution %1dpi/%1 dpi: \"<</HWResolution[%1 %1]>>setpagedevice\"\n"
                            "*CloseUI: *Resolution\n")
                            .arg(QString::number(dpi), size, dims, area);
    const QString file = dir_.filePath(name + QStringLiteral(".ppd"));
    if (!Write(file, ppd)) {
        error_ = QStringLiteral("cannot write %1").arg(file);
        return false;
    }
    return Run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                           QStringLiteral("capture:/"), QStringLiteral("-P"), file});
}

bool PrivateCups::SetDefault(const QString& name)
{
    return Run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

bool PrivateCups::Run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Find(program), args);  // inherits CUPS_SERVER
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ = QStringLiteral("%1 %2 failed: %3\n%4")
                     .arg(program, args.join(' '), QString::fromLocal8Bit(process.readAll()), Log());
        return false;
    }
    return true;
}

void PrivateCups::Stop()
{
    if (cupsd_.state() == QProcess::NotRunning)
        return;
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(10000)) {
        cupsd_.kill();
        cupsd_.waitForFinished(5000);
    }
}

PrivateCups::Job PrivateCups::WaitForJob(int number, int timeoutMs) const
{
    const QString base = JobsFolder() + QStringLiteral("/job%1").arg(number);
    const QDeadlineTimer deadline(timeoutMs);
    while (!QFile::exists(base + QStringLiteral(".doc")) && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    Job job;
    if (!QFile::exists(base + QStringLiteral(".doc")))
        return job;
    job.document = base + QStringLiteral(".doc");
    QFile title(base + QStringLiteral(".title"));
    if (title.open(QIODevice::ReadOnly))
        job.title = QString::fromUtf8(title.readAll());
    return job;
}

QString PrivateCups::Log() const
{
    QFile log(dir_.filePath(QStringLiteral("log/error_log")));
    const QString output = QString::fromLocal8Bit(const_cast<QProcess&>(cupsd_).readAll());
    if (!log.open(QIODevice::ReadOnly))
        return output;
    const QByteArray text = log.readAll();
    return output + QString::fromLocal8Bit(text.right(4000));
}
