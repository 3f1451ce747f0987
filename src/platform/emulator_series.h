// Which family of emulator versions the front-end is talking to. The two differ in the name of
// their configuration file, their binding texts and some option values.
#pragma once

enum class EmulatorSeries {
    none, // no acceptable version known (yet)
    v09x, // 0.9.39 … 0.9.48: "mednafen-09x.cfg", SDL 1.2 key codes
    v1x,  // 1.21.0 and later: "mednafen.cfg", SDL 2 scancodes, 128-bit joystick ids
};

// The configuration file the emulator of that series reads and writes in its home. With no
// known version it is the 0.9.x name, as it always was.
inline const char* emulator_cfg_name(EmulatorSeries series) {
    return series == EmulatorSeries::v1x ? "mednafen.cfg" : "mednafen-09x.cfg";
}
