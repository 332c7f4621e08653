// Writes an NMEA log for gpsfake to standard output, for the shell tests:
//   nmea_log drive STAGE          the drive of DriveLog
//   nmea_log point LAT LON COUNT  COUNT epochs with a fix at one place
#include "nmealog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QByteArray log;
    if (argc == 3 && std::strcmp(argv[1], "drive") == 0) {
        log = testgps::DriveLog(std::atoi(argv[2]));
    } else if (argc == 5 && std::strcmp(argv[1], "point") == 0) {
        const testgps::Epoch epoch{std::atof(argv[2]), std::atof(argv[3]), true};
        log = testgps::NmeaLog(std::vector<testgps::Epoch>(std::atoi(argv[4]), epoch));
    } else {
        std::fprintf(stderr, "usage: nmea_log drive STAGE | nmea_log point LAT LON COUNT\n");
        return 2;
    }
    return std::fwrite(log.constData(), 1, log.size(), stdout) == static_cast<size_t>(log.size()) ? 0 : 1;
}
