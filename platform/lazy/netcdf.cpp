// Stand-ins for the netCDF functions map/geodata.cpp calls.
#include "platform/lazy/lazylib.h"

#include <netcdf.h>

#define NETCDF(ret, name, params, args) BDYUQ_LAZY_FUNCTION(BDYUQ_NETCDF_SONAME, ret, name, params, args)

extern "C" {
NETCDF(int, nc_open, (const char* path, int mode, int* ncid), (path, mode, ncid))
NETCDF(int, nc_close, (int ncid), (ncid))
NETCDF(int, nc_inq_nvars, (int ncid, int* nvars), (ncid, nvars))
NETCDF(int, nc_inq_varid, (int ncid, const char* name, int* varid), (ncid, name, varid))
NETCDF(int, nc_inq_varname, (int ncid, int varid, char* name), (ncid, varid, name))
NETCDF(int, nc_inq_varndims, (int ncid, int varid, int* ndims), (ncid, varid, ndims))
NETCDF(int, nc_inq_vardimid, (int ncid, int varid, int* dimids), (ncid, varid, dimids))
NETCDF(int, nc_inq_vartype, (int ncid, int varid, nc_type* type), (ncid, varid, type))
NETCDF(int, nc_inq_dimlen, (int ncid, int dimid, size_t* length), (ncid, dimid, length))
NETCDF(int, nc_get_att_double, (int ncid, int varid, const char* name, double* value), (ncid, varid, name, value))
NETCDF(int, nc_get_var_int, (int ncid, int varid, int* values), (ncid, varid, values))
NETCDF(int, nc_get_var_short, (int ncid, int varid, short* values), (ncid, varid, values))
NETCDF(int, nc_get_var_ushort, (int ncid, int varid, unsigned short* values), (ncid, varid, values))
}
