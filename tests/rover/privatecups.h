#pragma once
// A CUPS server of our own for one test run: its configuration, spool, logs
// and socket live in a temporary folder, and its one queue, "Capture", is the
// default printer. The queue is raw and its backend copies each job into a
// folder, so a test can read what a real print job delivered. The machine's
// own printing set-up is never read or changed; the test process is pointed
// at this server through CUPS_SERVER.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateCups {
public:
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Why CUPS cannot run here at all (not installed); empty when it can.
    static QString Unavailable();

    // Starts cupsd, adds the queue and makes it the default; false with
    // error() set when any step fails.
    bool Start();
    void Stop();

    // The one paper a queue's PPD offers, and its printable area in points
    // from the sheet's top left.
    struct Paper {
        const char* name;  // PPD keyword, such as "Letter"
        int width, height;
        int left, top, right, bottom;
    };
    static constexpr Paper kLetter{"Letter", 612, 792, 18, 18, 594, 774};
    static constexpr Paper kA4{"A4", 595, 842, 24, 40, 571, 818};

    // Adds another queue with the same backend, described by a small PPD of
    // the given resolution and paper (PDF taken as it is, so the folder still
    // receives the application's own PDF).
    bool AddQueue(const QString& name, int dpi, const Paper& paper = kLetter);
    bool SetDefault(const QString& name);

    QString Socket() const;
    // Where the queue's backend leaves each job as jobN.doc and jobN.title.
    QString JobsFolder() const;
    QString error() const { return error_; }

    struct Job {
        QString document;  // the file as the printer received it
        QString title;     // the job's name
    };
    // Waits (processing events) until job `number` has arrived, up to
    // `timeoutMs`; an empty document when it did not.
    Job WaitForJob(int number, int timeoutMs = 30000) const;

private:
    bool Run(const QString& program, const QStringList& args);
    QString Log() const;

    QTemporaryDir dir_;
    QProcess cupsd_;
    QString error_;
};
