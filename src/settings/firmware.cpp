/*
 * Turns a firmware entry's text into a path, classifies what lies there and words the result for
 * the user. check_firmware resolves and inspects; firmware_warning works from that stored result
 * without looking at the disk again.
 */
#include "settings/firmware.h"

#include <glib.h>

#include "platform/emulator_files.h"

std::string firmware_lookup_path(const std::string& home, const char* firmware_folder,
                                 const char* name) {
    // The name must not be null here; check_firmware filters that out before calling.
    if (g_path_is_absolute(name))
        return name;
    std::string folder = emulator_folder_setting(home, firmware_folder, "firmware");
    g_autofree gchar* path = g_build_filename(folder.c_str(), name, nullptr);
    return path;
}

FirmwareCheck check_firmware(const std::string& home, const char* firmware_folder,
                             const char* name) {
    FirmwareCheck check;
    check.named = name != nullptr && name[0] != '\0';
    // An empty entry keeps an empty path and counts as found, so it brings no warning.
    if (!check.named)
        return check;
    check.path = firmware_lookup_path(home, firmware_folder, name);
    check.kind = path_kind(check.path.c_str());
    return check;
}

std::string firmware_warning(const FirmwareCheck& check) {
    if (check.found())
        return "";
    g_autofree gchar* shown = g_filename_display_name(check.path.c_str());
    switch (check.kind) {
    case PathKind::folder:
        return std::string("Вместо файла прошивки здесь папка: ") + shown;
    case PathKind::other:
        return std::string("Это не обычный файл, эмулятор не прочтёт прошивку: ") + shown;
    default:
        return std::string("Файл прошивки не найден: ") + shown;
    }
}
