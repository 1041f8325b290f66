/*
 * Keeps one list of upper-case device names; a name's position in it is the number a lookup
 * returns.
 */
#include "pc/dos/dos_devices.h"

#include <vector>

#include "pc/dos/dos_host.h"

namespace pc {
namespace {

std::vector<std::string>& devices() {
    static std::vector<std::string> d;
    return d;
}

}  // namespace

void driver_device_add(const char* name) {
    std::string n = dosfs::upper_ascii(std::string(name).substr(0, 8));
    // Duplicates are skipped and new names go last, so earlier numbers hold until a reset.
    if (!n.empty() && driver_device_find(n) < 0) devices().push_back(n);
}

int driver_device_find(const std::string& name) {
    std::string base = dosfs::upper_ascii(name.substr(0, name.find('.')));
    for (size_t i = 0; i < devices().size(); ++i)
        if (devices()[i] == base) return static_cast<int>(i);
    return -1;
}

void driver_devices_reset() { devices().clear(); }

}  // namespace pc
