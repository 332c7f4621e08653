// Runs a private CUPS server with its capture queue for a shell test: writes
// the socket and the folder the jobs land in to INFO_FILE (two lines), then
// keeps the server up until its standard input ends.
//   capture_printer INFO_FILE
// Exit 77 when CUPS is not installed.
#include "privatecups.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: capture_printer INFO_FILE\n");
        return 2;
    }
    const QString missing = PrivateCups::Unavailable();
    if (!missing.isEmpty()) {
        std::printf("SKIP: %s\n", qPrintable(missing));
        return 77;
    }
    PrivateCups cups;
    if (!cups.Start()) {
        std::fprintf(stderr, "capture_printer: %s\n", qPrintable(cups.error()));
        return 1;
    }
    // Written whole, then renamed, so the reader never sees half of it.
    const QString info = QString::fromLocal8Bit(argv[1]);
    QFile file(info + QStringLiteral(".tmp"));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write((cups.Socket() + QLatin1Char('\n') + cups.JobsFolder() + QLatin1Char('\n')).toLocal8Bit()) < 0) {
        std::fprintf(stderr, "capture_printer: cannot write %s\n", argv[1]);
        return 1;
    }
    file.close();
    if (!QFile::rename(file.fileName(), info)) {
        std::fprintf(stderr, "capture_printer: cannot write %s\n", argv[1]);
        return 1;
    }
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
