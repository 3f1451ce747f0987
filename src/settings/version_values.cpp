/*
 * Keeps the video driver names of both version families as null-terminated arrays and answers
 * which to offer, which of them take "-video.glvsync" and whether a value is in a list.
 * offered_values hands out the same arrays that fill the combos, so a check with is_offered agrees
 * with the rows shown.
 */
#include "settings/version_values.h"

#include <cstring>

#include "platform/sound_drivers.h"

namespace {

// 1.x replaced "sdl" and "overlay" by "softfb" and "default" (OpenGL); 0.9.x refuses the new
// names.
const char* const kVideo09x[] = {"opengl", "sdl", "overlay", nullptr};
const char* const kVideo1x[] = {"default", "opengl", "softfb", nullptr};
const char* const kGl09x[] = {"opengl", nullptr};
const char* const kGl1x[] = {"default", "opengl", nullptr};

bool listed(const char* const* list, const char* text) {
    if (text == nullptr)
        return false;
    for (; *list != nullptr; ++list)
        if (strcmp(*list, text) == 0)
            return true;
    return false;
}

} // namespace

const char* const* video_driver_values(EmulatorSeries series) {
    return series == EmulatorSeries::v1x ? kVideo1x : kVideo09x;
}

// A series other than v1x, `none` included, goes by the 0.9.x list, where "default" gives false.
bool video_driver_takes_glvsync(EmulatorSeries series, const char* driver) {
    return listed(series == EmulatorSeries::v1x ? kGl1x : kGl09x, driver);
}

const char* const* offered_values(const char* full_name, EmulatorSeries series) {
    if (full_name == nullptr)
        return nullptr;
    if (strcmp(full_name, "-sound.driver") == 0)
        return sound_driver_values();
    if (strcmp(full_name, "-video.driver") == 0)
        return video_driver_values(series);
    return nullptr;
}

// `values` must not be null when `value` is set, so a nullptr from offered_values has to be caught
// first.
bool is_offered(const char* const* values, const char* value) {
    return listed(values, value);
}
