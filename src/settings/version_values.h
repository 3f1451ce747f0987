// Option values that differ between the emulator's version families, kept in one place.
#pragma once

#include "platform/emulator_series.h"

// The values "-video.driver" offers, the file's default of that family first; null-terminated.
// With no known version, the 0.9.x values, as always.
const char* const* video_driver_values(EmulatorSeries series);

// Whether "-video.glvsync" means anything with that video driver: the OpenGL drivers only.
bool video_driver_takes_glvsync(EmulatorSeries series, const char* driver);

// The values a combo of fixed values offers for the option `full_name` ("-sound.driver",
// "-video.driver") on this platform with that family; nullptr for any other option.
const char* const* offered_values(const char* full_name, EmulatorSeries series);

// Whether `value` is one of `values`.
bool is_offered(const char* const* values, const char* value);
