#pragma once
// Where the Sun stands: the point of the Earth that has it overhead, from
// libnova (its apparent place and Greenwich apparent sidereal time). No Qt.
namespace astro {

struct SubsolarPoint {
    double latitude, longitude;  // degrees, + north and east; longitude in [-180, 180)
};

// `unixSeconds`: seconds since 1970-01-01 00:00 UTC.
SubsolarPoint SubsolarPointAt(double unixSeconds);

}  // namespace astro
