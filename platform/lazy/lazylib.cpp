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

[[noreturn]] void Missing(const char* soname, const char* what)
{
    const std::string text = std::string(soname) + " cannot be loaded (install the Debian package " + PackageOf(soname) +
                             "): " + what;
    std::fprintf(stderr, "bdyuq: %s\n", text.c_str());
    throw MissingLibrary(text);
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
                Missing(soname, dlerror());
        }
        library = handle;
    }
    dlerror();
    void* address = dlsym(library, name);
    if (!address) {
        const char* error = dlerror();
        Missing(soname, error ? error : name);
    }
    return address;
}

std::string PackageOf(const char* soname)
{
    const std::string name(soname);
    const std::size_t so = name.find(".so");
    if (so == std::string::npos)
        return name;
    std::string base = name.substr(0, so);
    const std::string version = so + 4 <= name.size() ? name.substr(so + 4) : std::string();
    const std::string major = version.substr(0, version.find('.'));
    if (major.empty())
        return base;
    if (!base.empty() && base.back() >= '0' && base.back() <= '9')
        base += '-';
    return base + major;
}

bool Loaded(const char* soname)
{
    const std::lock_guard<std::mutex> hold(Lock());
    const auto found = Opened().find(soname);
    return found != Opened().end() && found->second;
}

}  // namespace platform::lazy
