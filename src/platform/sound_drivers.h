// The emulator's sound drivers differ between operating systems: a driver that is not built
// in on this one is accepted on the command line and then leaves the game silent.
#pragma once

// The values "-sound.driver" offers here, "default" first; null-terminated.
const char* const* sound_driver_values();

// Whether the driver honours "-sound.period_time" here.
bool sound_driver_takes_period_time(const char* driver);
