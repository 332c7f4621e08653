#include "platform/lazy/lazylib.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace platform::lazy {

namespace {

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, void*>& Opened()
{
    static std::map<std::string, void*> opened;
    return opened;
}

[[noreturn]] void Missing(const char* what)
{
    std::fprintf(stderr, "bdyuq: %s\n", what);
    std::abort();
}

}  // namespace

void* Symbol(const char* soname, const char* name)
{
    void* library;
    {
        const std::lock_guard<std::mutex> hold(Lock());
        void*& handle = Opened()[soname];
        if (!handle) {
            handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                Missing(dlerror());
        }
        library = handle;
    }
    dlerror();
    void* address = dlsym(library, name);
    if (!address) {
        const char* error = dlerror();
        Missing(error ? error : name);
    }
    return address;
}

bool Loaded(const char* soname)
{
    const std::lock_guard<std::mutex> hold(Lock());
    const auto found = Opened().find(soname);
    return found != Opened().end() && found->second;
}

}  // namespace platform::lazy
