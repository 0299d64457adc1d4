#include "dis_gl_driver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace zolvane::display {

namespace {

int collectDrivers(struct dl_phdr_info* info, size_t, void* data)
{
    const char* name = info->dlpi_name;
    if (name != nullptr && std::strstr(name, "_dri.so") != nullptr)
        static_cast<std::vector<std::string>*>(data)->push_back(name);
    return 0;
}

} // namespace

void pinGLDriver()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(collectDrivers, &drivers);
    for (const std::string& path : drivers) {
        // Takes a reference that is never given back; RTLD_NODELETE keeps it mapped.
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace zolvane::display
