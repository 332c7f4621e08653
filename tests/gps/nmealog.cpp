#include "nmealog.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace testgps {

namespace {

// "$" + body + "*" + the XOR of the body's bytes in hex.
std::string Sentence(const std::string& body)
{
    unsigned checksum = 0;
    for (const char c : body)
        checksum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", checksum);
    return "$" + body + tail;
}

// ddmm.mmmm or dddmm.mmmm, and the hemisphere letter.
std::string Angle(double degrees, bool latitude)
{
    const double a = std::fabs(degrees);
    const int whole = static_cast<int>(a);
    char text[32];
    std::snprintf(text, sizeof text, latitude ? "%02d%07.4f,%c" : "%03d%07.4f,%c", whole, (a - whole) * 60,
                  latitude ? (degrees >= 0 ? 'N' : 'S') : (degrees >= 0 ? 'E' : 'W'));
    return text;
}

}  // namespace

QByteArray NmeaLog(const std::vector<Epoch>& epochs)
{
    std::string log;
    int second = 0;
    for (const Epoch& e : epochs) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", 12 + second / 3600, second / 60 % 60, second % 60);
        ++second;
        if (e.fix) {
            const std::string where = Angle(e.latitude, true) + "," + Angle(e.longitude, false);
            char motion[48] = ",";
            if (std::isfinite(e.knots) && std::isfinite(e.track))
                std::snprintf(motion, sizeof motion, "%.1f,%.1f", e.knots, e.track);
            else if (std::isfinite(e.knots))
                std::snprintf(motion, sizeof motion, "%.1f,", e.knots);
            else if (std::isfinite(e.track))
                std::snprintf(motion, sizeof motion, ",%.1f", e.track);
            log += Sentence("GPRMC," + std::string(time) + ",A," + where + "," + motion + ",160126,,,A");
            log += Sentence("GPGGA," + std::string(time) + "," + where + ",1,08,0.9,150.0,M,-25.0,M,,");
        } else {
            log += Sentence("GPRMC," + std::string(time) + ",V,,,,,,,160126,,,N");
            log += Sentence("GPGGA," + std::string(time) + ",,,,,0,00,99.9,,M,,M,,");
        }
    }
    return QByteArray::fromStdString(log);
}

QByteArray DriveLog(int stage)
{
    std::vector<Epoch> epochs;
    epochs.insert(epochs.end(), 2 * stage, Epoch{kLatitudeA, kLongitudeWest, true});
    epochs.insert(epochs.end(), stage, Epoch{kLatitudeB, kLongitudeWest, true});
    epochs.insert(epochs.end(), stage, Epoch{kLatitudeB, kLongitudeEast, true});
    epochs.insert(epochs.end(), stage, Epoch{0, 0, false});
    return NmeaLog(epochs);
}

}  // namespace testgps
