#pragma once
// Hamlib, libgps, netCDF and libxlsxwriter serve windows a start does not
// show; netCDF alone brings some forty libraries. The program does not link
// them: it links a stand-in for each (the other files here), whose functions
// open the real library with dlopen on their first call and go on to the
// real function. A start that never turns a rotator, reads a GPS, draws the
// map or exports a workbook loads none of them.

namespace platform::lazy {

// The address of `name` in the shared library `soname`, which is opened on
// the first call and kept open. Safe from any thread. A library or function
// that cannot be found ends the program with a message naming it, as the
// dynamic loader would have at start.
void* Symbol(const char* soname, const char* name);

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
