/*
 * Turns the emulator's text into data: the first output line into a version string, the
 * configuration lines into name and value pairs. parse_cfg_text hands its new strings over to the
 * table it fills, so that table has to free them, as one from new_option_values does.
 */
#include "shell/emulator_cfg.h"

#include <cstring>

gchar* accepted_version(const char* stdout_text) {
    if (stdout_text == nullptr || *stdout_text == '\0')
        return nullptr;
    const char* end = strchr(stdout_text, '\n');
    size_t line_len = end ? size_t(end - stdout_text) : strlen(stdout_text);
    const char* space = static_cast<const char*>(memchr(stdout_text, ' ', line_len));
    if (space == nullptr)
        return nullptr;
    const char* version = space + 1;
    size_t len = line_len - size_t(version - stdout_text);
    // Compared as signed characters: a byte outside ASCII is lower than every digit.
    auto at = [version](size_t i) { return static_cast<signed char>(version[i]); };
    // The length test comes first because it makes index 14 readable. With '9' at 11, '3' then '8'
    // at 13 and 14 fails, '3' then '9' passes, and '4' passes whatever follows.
    if (len < 15 || at(11) != '9' || at(13) <= '2' || (at(13) == '3' && at(14) <= '8'))
        return nullptr;
    return g_strndup(version, len);
}

void parse_cfg_text(const char* text, GHashTable* values, CfgFlags* flags) {
    if (text == nullptr)
        return;
    gchar** lines = g_strsplit(text, "\n", -1);
    for (gchar** line = lines; *line != nullptr; ++line) {
        if (**line == '\0' || **line == ';')
            continue;
        const char* space = strchr(*line, ' ');
        gchar* name = space ? g_strndup(*line, size_t(space - *line)) : g_strdup(*line);
        gchar* value = space ? g_strdup(space + 1) : nullptr;
        if (strcmp(name, "nes.overclock") == 0)
            flags->has_nes_overclock = true;
        if (strcmp(name, "md.overclock") == 0)
            flags->has_md_overclock = true;
        // For a repeated name the later value replaces the earlier one. A line without a space has
        // a null value, while "a b c" gives "a" and "b c".
        g_hash_table_insert(values, name, value);
    }
    g_strfreev(lines);
}

GHashTable* new_option_values() {
    return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
}

GHashTable* new_changed_options() {
    return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
}
