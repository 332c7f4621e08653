// Stand-ins for the libgps functions gps/gpsdclient.cpp calls.
#include "platform/lazy/lazylib.h"

#include <gps.h>

#define LIBGPS(ret, name, params, args) BDYUQ_LAZY_FUNCTION(BDYUQ_LIBGPS_SONAME, ret, name, params, args)

extern "C" {
LIBGPS(int, gps_open, (const char* host, const char* port, struct gps_data_t* data), (host, port, data))
LIBGPS(int, gps_close, (struct gps_data_t * data), (data))
LIBGPS(int, gps_read, (struct gps_data_t * data, char* message, int length), (data, message, length))
LIBGPS(int, gps_stream, (struct gps_data_t * data, unsigned int flags, void* device), (data, flags, device))
LIBGPS(bool, gps_waiting, (const struct gps_data_t* data, int timeout), (data, timeout))
}
