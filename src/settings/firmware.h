// Whether the firmware file an entry names is where the emulator will look for it.
#pragma once

#include <string>

#include "platform/bounded_file.h"

struct FirmwareCheck {
    bool named = false; // the entry names a file at all
    std::string path;   // where the emulator looks for it
    PathKind kind = PathKind::missing;
    bool found() const { return !named || kind == PathKind::file; }
};

// An absolute name is looked for as it is; a bare or relative one in the firmware folder:
// `firmware_folder` (the value of "filesys.path_firmware"; relative to the home, "firmware"
// when empty).
std::string firmware_lookup_path(const std::string& home, const char* firmware_folder,
                                 const char* name);

FirmwareCheck check_firmware(const std::string& home, const char* firmware_folder,
                             const char* name);

// The tooltip of the warning beside a firmware entry that is not found; "" when it is.
std::string firmware_warning(const FirmwareCheck& check);
