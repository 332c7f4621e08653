#pragma once
// Hamlib, libgps, netCDF and libxlsxwriter serve windows a start does not
// show; netCDF alone brings some forty libraries. The program does not link
// them: it links a stand-in for each (the other files here), whose functions
// open the real library with dlopen on their first call and go on to the
// real function. A start that never turns a rotator, reads a GPS, draws the
// map or exports a workbook loads none of them.

#include <stdexcept>
#include <string>

namespace platform::lazy {

// A library (or one of its functions) that cannot be loaded. what() names it
// and the Debian package that brings it; the feature that needed it is off,
// the rest of the program goes on (and keeps every unsaved edit).
class MissingLibrary : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The address of `name` in the shared library `soname`, which is opened on
// the first call and kept open. Safe from any thread. A library or function
// that cannot be found throws MissingLibrary (the caller reports it and turns
// its feature off); nothing ends the program.
void* Symbol(const char* soname, const char* name);

// The Debian package that holds a library by the usual naming: "libhamlib.so.4"
// is in libhamlib4, "libfoo1.so.2" in libfoo1-2.
std::string PackageOf(const char* soname);

// True once `soname` has been opened (for the tests).
bool Loaded(const char* soname);

template <class F>
F Function(const char* soname, const char* name)
{
    return reinterpret_cast<F>(Symbol(soname, name));
}

}  // namespace platform::lazy

// Defines the C function `name` as the stand-in for the one of library
// `soname`: `params` and `args` spell its parameters as its header declares
// them, so the compiler checks the definition against that declaration.
#define BDYUQ_LAZY_FUNCTION(soname, ret, name, params, args)                                                 \
    ret name params                                                                                          \
    {                                                                                                        \
        static const auto real = platform::lazy::Function<decltype(&name)>(soname, #name);                 \
        return real args;                                                                                    \
    }
