// What happens to the user's files when writing them goes wrong: a read-only
// file or folder, a folder that is gone, a full disk, and the program killed
// in the middle of a save. In every case the old file stays as it was (or the
// new one is complete), and the error box says what the program says for it.
#include "calculator/DConfig.h"
#include "stations/gssheet.h"
#include "stations/stationfile.h"
#include "support/forms_fixture.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <functional>
#include <memory>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kOldBytes = "the old file, which must survive\r\n";

enum class Failure { ReadOnlyFile, ReadOnlyFolder, MissingFolder, DiskFull };

const char* Name(Failure f)
{
    switch (f) {
    case Failure::ReadOnlyFile: return "read-only file";
    case Failure::ReadOnlyFolder: return "read-only folder";
    case Failure::MissingFolder: return "missing folder";
    case Failure::DiskFull: return "full disk";
    }
    return "";
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A full disk: a small tmpfs filled to the last byte where the machine lets us
// mount one; otherwise a file-size limit, which cuts writes short the same way.
class FullDisk {
public:
    explicit FullDisk(const QString& folder) : folder_(QFile::encodeName(folder))
    {
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=256k") == 0;
    }
    // After the old file is in place: nothing more fits.
    void Fill()
    {
        if (mounted_) {
            QFile filler(QString::fromLocal8Bit(folder_) + QStringLiteral("/.filler"));
            filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            const QByteArray block(4096, 'x');
            while (filler.write(block) > 0) {
            }
            QByteArray one(1, 'x');
            while (filler.write(one) > 0) {
            }
        } else {
            limit_ = std::make_unique<FileSizeLimit>(16);
        }
    }
    void Release()
    {
        limit_.reset();
        if (mounted_)
            QFile::remove(QString::fromLocal8Bit(folder_) + QStringLiteral("/.filler"));
    }
    ~FullDisk()
    {
        Release();
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
    std::unique_ptr<FileSizeLimit> limit_;
};

// One of the files the program writes, saved through its window as a click would.
struct Writer {
    const char* name;
    QString file;  // its name in the folder
    std::function<void(const QString& folder)> save;
    std::function<bool(const QString& message, Failure failure, const QString& path)> expected;
};

class FaultInjection : public FormsTest {
protected:
    std::vector<Writer> Writers()
    {
        // The run time's words, then the file as the program names it (bd.cfg
        // by its bare name, the station file by the box's path).
        const auto inOutMessage = [](const QString& m, Failure f, const QString& path) {
            const auto says = [&](const QString& words) {
                return m.startsWith(words + ": \"") && m.endsWith(QFileInfo(path).fileName() + "\"");
            };
            switch (f) {
            case Failure::ReadOnlyFile:
            case Failure::ReadOnlyFolder: return says("File access denied");
            case Failure::MissingFolder: return says("Invalid filename");
            case Failure::DiskFull: return says("Disk full");
            }
            return false;
        };
        const auto cannotCreate = [](const QString& m, Failure, const QString& path) {
            return m.startsWith("Cannot create file \"" + path + "\". ");
        };
        return {
            {"bd.cfg", "bd.cfg",
             [](const QString& folder) {
                 // The home-station file is always written into the working folder.
                 const QString back = QDir::currentPath();
                 QDir::setCurrent(folder);
                 ConfigForm1->show();
                 ConfigForm1->Edit1->setText("K5NEW");
                 ConfigForm1->close();
                 QDir::setCurrent(back);
             },
             inOutMessage},
            {"station file", "stations.txt",
             [](const QString& folder) {
                 gridspreadsheet->Edit2->setText(folder + "/stations.txt");
                 gridspreadsheet->Button1->click();
             },
             inOutMessage},
            {"comma-separated file", "stations.csv",
             [](const QString& folder) {
                 gridspreadsheet->Edit2->setText(folder + "/stations.csv");
                 gridspreadsheet->Button13->click();
             },
             cannotCreate},
            {"spreadsheet export", "stations.xls",
             [](const QString& folder) {
                 gridspreadsheet->Edit1->setText(folder + "/stations");
                 gridspreadsheet->Button3->click();
             },
             cannotCreate},
        };
    }

    void StartWithStations()
    {
        WriteFile("bd.cfg", kHomeConfig);
        WriteFile("stations.txt", "2\r\n3\r\nGRID\r\nEM12KX\r\nEM13KF\r\nCALL\r\nW5ABC\r\nK5DEF\r\n");
        Start();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        ASSERT_EQ(gridspreadsheet->StringGrid1->Cells(1, 1), "W5ABC");
    }
};

TEST_F(FaultInjection, FailedWritesKeepTheOldFileAndSaySo)
{
    ASSERT_EQ(geteuid(), 0u) << "the permission cases need root to drop to an unprivileged user";
    StartWithStations();
    // Each case's old bd.cfg is not the one the window read: overwrite it when asked.
    answer = platform::Answer::Save;
    // "nobody" must reach the folders under the test's own.
    ASSERT_EQ(chmod(QFile::encodeName(Path("")).constData(), 0755), 0);

    int caseNumber = 0;
    for (const Writer& writer : Writers()) {
        for (Failure failure : {Failure::ReadOnlyFile, Failure::ReadOnlyFolder, Failure::MissingFolder,
                                Failure::DiskFull}) {
            SCOPED_TRACE(std::string(writer.name) + ", " + Name(failure));
            const QString folder = Path(QStringLiteral("case%1").arg(++caseNumber));
            ASSERT_TRUE(QDir().mkpath(folder));
            std::unique_ptr<FullDisk> disk;
            if (failure == Failure::DiskFull)
                disk = std::make_unique<FullDisk>(folder);
            const QString target = folder + "/" + writer.file;
            {
                QFile old(target);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write(kOldBytes);
            }
            const QByteArray native = QFile::encodeName(folder);
            ASSERT_EQ(chmod(native.constData(), failure == Failure::ReadOnlyFolder ? 0555 : 0777), 0);
            ASSERT_EQ(chmod(QFile::encodeName(target).constData(), failure == Failure::ReadOnlyFile ? 0444 : 0666), 0);

            messages.clear();
            switch (failure) {
            case Failure::ReadOnlyFile:
            case Failure::ReadOnlyFolder: {
                Unprivileged user;
                ASSERT_TRUE(user.ok());
                writer.save(folder);
                break;
            }
            case Failure::MissingFolder: {
                // The folder is gone (a removed stick, a deleted working folder):
                // removed while it is the working folder, which is where bd.cfg goes.
                const QString gone = folder + "/gone";
                ASSERT_TRUE(QDir().mkdir(gone));
                ASSERT_TRUE(QDir::setCurrent(gone));
                ASSERT_TRUE(QDir().rmdir(gone));
                writer.save(gone);
                ASSERT_TRUE(QDir::setCurrent(Path("")));
                EXPECT_FALSE(QFileInfo::exists(gone));
                break;
            }
            case Failure::DiskFull:
                disk->Fill();
                writer.save(folder);
                disk->Release();
                break;
            }
            chmod(native.constData(), 0777);

            ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
            const QString shownPath =
                failure == Failure::MissingFolder ? folder + "/gone/" + writer.file : target;
            EXPECT_TRUE(writer.expected(messages[0], failure, QDir::toNativeSeparators(shownPath)))
                << messages[0].toStdString();
            EXPECT_EQ(Bytes(target), kOldBytes);
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList({writer.file}))
                << "a temporary file was left behind";
            if (failure == Failure::DiskFull && !disk->mounted())
                std::printf("[ note     ] full disk simulated by a file-size limit: no tmpfs mount here\n");
        }
    }
    // The home-station window stays open after a failed close.
    EXPECT_TRUE(ConfigForm1->isVisible());
}

// The program killed at random points of a large save: the file on disk is
// always one of the two complete versions, never a mixture or a stub.
TEST_F(FaultInjection, KilledDuringASaveLeavesOneCompleteFile)
{
    struct Kind {
        const char* kind;
        const char* file;
        int rows;
    };
    const Kind kinds[] = {
        {"stations", "stations.txt", 20000},
        {"csv", "stations.csv", 20000},
        {"xls", "stations.xls", 20000},
        {"bdcfg", "bd.cfg", 1},
    };
    std::mt19937 random(20261215);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        const QString folder = Path(QString::fromLatin1(k.kind));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + "/" + k.file;
        int sawA = 0, sawB = 0;
        for (int round = 0; round < 8; ++round) {
            QProcess saver;
            saver.start(QStringLiteral(FAULT_SAVER), {k.kind, path, QString::number(k.rows)});
            ASSERT_TRUE(saver.waitForStarted(10000));
            while (!saver.canReadLine())
                ASSERT_TRUE(saver.waitForReadyRead(30000)) << "the saver never got ready";
            ASSERT_EQ(saver.readLine().trimmed(), "ready");
            QThread::usleep(std::uniform_int_distribution<int>(0, 150000)(random));
            saver.kill();  // SIGKILL
            ASSERT_TRUE(saver.waitForFinished(10000));

            const QByteArray onDisk = Bytes(path);
            const QByteArray a = Bytes(path + ".a");
            const QByteArray b = Bytes(path + ".b");
            ASSERT_FALSE(a.isEmpty());
            ASSERT_NE(a, b);
            EXPECT_TRUE(onDisk == a || onDisk == b) << "round " << round << ": " << onDisk.size() << " bytes";
            sawA += onDisk == a;
            sawB += onDisk == b;
        }
        std::printf("[ note     ] %s: killed 8 times, found version A %d times, B %d times\n", k.kind, sawA, sawB);
    }
}

// A save killed in the middle leaves its temporary file; the next save of
// that file removes it. The temporary file of a save still running stays: its
// writer would fail at the rename and stop.
TEST_F(FaultInjection, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    StartWithStations();
    const QString folder = Path("leftovers");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/stations.txt";
    const auto leftovers = [&] {
        return QDir(folder).entryList({".stations.txt.??????"}, QDir::Files | QDir::Hidden);
    };
    // Killed as soon as its temporary file is seen, so the kill lands inside a write.
    for (int round = 0; round < 20 && leftovers().isEmpty(); ++round) {
        QProcess saver;
        saver.start(QStringLiteral(FAULT_SAVER), {"stations", path, "20000"});
        ASSERT_TRUE(saver.waitForStarted(10000));
        while (!saver.canReadLine())
            ASSERT_TRUE(saver.waitForReadyRead(30000)) << "the saver never got ready";
        QElapsedTimer waited;
        waited.start();
        while (leftovers().isEmpty() && waited.elapsed() < 10000) {
        }
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished(10000));
    }
    ASSERT_EQ(leftovers().size(), 1) << "no kill landed inside a write";

    gridspreadsheet->Edit2->setText(path);
    gridspreadsheet->Button1->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(Bytes(path), stations::StationFileBytes(*gridspreadsheet->StringGrid1));

    QProcess saver;
    saver.start(QStringLiteral(FAULT_SAVER), {"stations", path, "20000"});
    ASSERT_TRUE(saver.waitForStarted(10000));
    while (!saver.canReadLine())
        ASSERT_TRUE(saver.waitForReadyRead(30000)) << "the saver never got ready";
    // Small saves of our own, many while one of its large ones is under way.
    platform::StringGrid small;
    small.SetColCount(2);
    small.SetRowCount(2);
    int sawItsFile = 0;
    QElapsedTimer running;
    running.start();
    while (sawItsFile < 5 && running.elapsed() < 10000) {
        sawItsFile += leftovers().isEmpty() ? 0 : 1;
        stations::WriteStationFile(small, path);
    }
    EXPECT_GE(sawItsFile, 5) << "the saver's temporary file was seldom there to spare";
    EXPECT_EQ(saver.state(), QProcess::Running) << saver.readAllStandardError().toStdString();
    saver.kill();
    ASSERT_TRUE(saver.waitForFinished(10000));
}

}  // namespace
