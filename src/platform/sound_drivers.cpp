/*
 * Two null-terminated tables, picked for the operating system at compile time, answer both
 * questions here: one is handed out whole, the other searched by name.
 */
#include "platform/sound_drivers.h"

#include <glib.h>

#include <cstring>

namespace {

#ifdef G_OS_WIN32
const char* const kDrivers[] = {"default", "wasapish", "dsound", "wasapi", "sdl", nullptr};
const char* const kPeriodDrivers[] = {"wasapi", "sdl", nullptr};
#else
// "default" is ALSA here; "dummy" exists too, but plays nothing.
const char* const kDrivers[] = {"default", "alsa", "oss", "sdl", "jack", nullptr};
const char* const kPeriodDrivers[] = {"default", "alsa", "oss", "sdl", nullptr};
#endif

} // namespace

const char* const* sound_driver_values() {
    return kDrivers;
}

bool sound_driver_takes_period_time(const char* driver) {
    if (driver == nullptr)
        return false;
    // The match is exact: on Windows "wasapi" is found, while "wasapish" runs into the null.
    for (const char* const* d = kPeriodDrivers; *d != nullptr; ++d)
        if (strcmp(*d, driver) == 0)
            return true;
    return false;
}
