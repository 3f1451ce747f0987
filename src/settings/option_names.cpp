/*
 * Builds the emulator's option name from a widget's builder id and the selected system's id.
 */
#include "settings/option_names.h"

#include <cstring>

gchar* system_prefix(const char* system_id) {
    if (system_id == nullptr)
        return nullptr;
    if (strcmp(system_id, "-snesfaust") == 0)
        return g_strdup("-snes_faust");
    if (strcmp(system_id, "-pcefast") == 0)
        return g_strdup("-pce_fast");
    return g_strdup(system_id);
}

gchar* full_option_name(const char* cname, const char* system_id) {
    if (cname == nullptr)
        return nullptr;
    if (cname[0] != '.')
        return g_strdup(cname);
    g_autofree gchar* prefix = system_prefix(system_id);
    if (prefix == nullptr)
        return nullptr;
    // With "-snesfaust" selected, ".xscale" gives "-snes_faust.xscale"; the tail brings its own
    // dot.
    return g_strconcat(prefix, cname, nullptr);
}
