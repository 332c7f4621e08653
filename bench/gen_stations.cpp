// Writes the generated station file: gen_stations FILE [STATIONS]
#include "bench/stationgen.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [STATIONS]\n", argv[0]);
        return 2;
    }
    const int stations = argc > 2 ? std::atoi(argv[2]) : 100000;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (stations < 1 || !file.open(QIODevice::WriteOnly) || file.write(bench::GenerateStationFile(stations)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
