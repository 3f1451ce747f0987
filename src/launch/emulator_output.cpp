#include "launch/emulator_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/bounded_file.h"

gchar* emulator_error_line(const char* text) {
    if (text == nullptr)
        return nullptr;
    const char* last = strrchr(text, '\n');
    if (last == nullptr || last == text)
        return nullptr;
    // The piece before the last line feed starts after the line feed before it, if any.
    const char* end = last;
    const char* start = end;
    while (start > text && start[-1] != '\n')
        --start;
    if (start == text)
        return nullptr; // only two pieces
    if (end > start && end[-1] == '\r')
        --end;
    return g_strndup(start, gsize(end - start));
}

gchar* read_emulator_output(const char* path, gsize limit, bool* truncated) {
    *truncated = false;
    // A FIFO planted as the output file must not hang the window.
    struct stat st;
    int fd = open_regular_file(path, true, &st);
    FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    gchar* text = nullptr;
    gsize size = gsize(st.st_size);
    // Of a long file, read one byte more than the tail: it tells whether the tail starts a line.
    gsize start = size > limit ? size - limit - 1 : 0;
    if (start == 0 || fseeko(file, off_t(start), SEEK_SET) == 0) {
        text = static_cast<gchar*>(g_malloc(size - start + 1));
        gsize got = fread(text, 1, size - start, file);
        text[got] = '\0';
        if (size > limit) {
            *truncated = true;
            char* newline = static_cast<char*>(memchr(text, '\n', got));
            gsize keep = newline != nullptr ? gsize(newline + 1 - text) : got;
            memmove(text, text + keep, got - keep + 1);
        }
    }
    fclose(file);
    return text;
}

namespace {

bool starts_with(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The file named by "Error opening file "PATH": reason" (1.32 adds " for reading" before the
// colon) or "Error reading from opened file "PATH": reason". The path may hold quotes itself:
// it ends at the last quote that a colon or " for reading" follows.
bool quoted_file(const char* line, const char* prefix, std::string* path) {
    if (!starts_with(line, prefix))
        return false;
    const std::string rest(line + strlen(prefix));
    size_t end = std::string::npos;
    for (const char* tail : {"\": ", "\" for reading: "}) {
        const size_t at = rest.rfind(tail);
        if (at != std::string::npos && (end == std::string::npos || at > end))
            end = at;
    }
    if (end == std::string::npos)
        return false;
    *path = rest.substr(0, end);
    return true;
}

bool inside_folder(const std::string& path, const char* folder) {
    if (folder == nullptr || folder[0] == '\0')
        return false;
    g_autofree gchar* dir = g_path_get_dirname(path.c_str());
    g_autofree gchar* canon_dir = g_canonicalize_filename(dir, nullptr);
    g_autofree gchar* canon_folder = g_canonicalize_filename(folder, nullptr);
    return strcmp(canon_dir, canon_folder) == 0;
}

} // namespace

std::string explain_emulator_error(const char* line, const char* game,
                                   const char* firmware_folder) {
    if (line == nullptr)
        return "";
    if (strcmp(line, "Unrecognized file format.") == 0 ||
        strcmp(line, "Could not find a system that supports this CD.") == 0)
        return "Mednafen не узнал формат файла: это не образ игры или игра системы, "
               "которую он не поддерживает.";
    if (starts_with(line, "Error opening a sound device"))
        return "Не удаётся открыть звуковое устройство: выберите другой звуковой драйвер или "
               "устройство в настройках звука либо отключите звук.";
    if (starts_with(line, "Could not initialize SDL") ||
        starts_with(line, "SDL_CreateWindow() failed") ||
        starts_with(line, "SDL_GetWindowSurface() failed"))
        return "Не удаётся открыть окно или видеорежим: выберите другой видеодрайвер или "
               "отключите полноэкранный режим в настройках видео.";
    std::string path;
    const bool opening = quoted_file(line, "Error opening file \"", &path);
    if (opening || quoted_file(line, "Error reading from opened file \"", &path)) {
        if (game != nullptr && path == game)
            return "Не удаётся открыть файл игры: проверьте, что он есть, что это не папка и "
                   "что у вас есть право его читать.";
        if (opening && inside_folder(path, firmware_folder)) {
            g_autofree gchar* name = g_path_get_basename(path.c_str());
            g_autofree gchar* shown_name = g_filename_display_name(name);
            g_autofree gchar* shown_folder = g_filename_display_name(firmware_folder);
            return std::string("Не найден файл BIOS (прошивки) «") + shown_name +
                   "»: положите его в папку «" + shown_folder +
                   "» или укажите его на странице системы.";
        }
    }
    return "";
}
