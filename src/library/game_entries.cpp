#include "library/game_entries.h"

#include <cstring>

#include "platform/folder_walk.h"

namespace {

struct Suffix {
    const char* text;
    size_t length;
};

#define SUFFIXES(lower, upper) {lower, sizeof(lower) - 1}, {upper, sizeof(upper) - 1}
// ROM and CD images, each in its lower- then upper-case form; ZIP archives are among them.
const Suffix kRomSuffixes[] = {
    SUFFIXES(".bin", ".BIN"), SUFFIXES(".ccd", ".CCD"), SUFFIXES(".com", ".COM"),
    SUFFIXES(".cue", ".CUE"), SUFFIXES(".fds", ".FDS"), SUFFIXES(".fig", ".FIG"),
    SUFFIXES(".gb", ".GB"),   SUFFIXES(".gba", ".GBA"), SUFFIXES(".gbc", ".GBC"),
    SUFFIXES(".gen", ".GEN"), SUFFIXES(".gg", ".GG"),   SUFFIXES(".img", ".IMG"),
    SUFFIXES(".iso", ".ISO"), SUFFIXES(".lnx", ".LNX"), SUFFIXES(".m3u", ".M3U"),
    SUFFIXES(".md", ".MD"),   SUFFIXES(".mv", ".MV"),   SUFFIXES(".nes", ".NES"),
    SUFFIXES(".ng", ".NG"),   SUFFIXES(".ngc", ".NGC"), SUFFIXES(".ngp", ".NGP"),
    SUFFIXES(".npc", ".NPC"), SUFFIXES(".pce", ".PCE"), SUFFIXES(".sc", ".SC"),
    SUFFIXES(".sf7", ".SF7"), SUFFIXES(".sfc", ".SFC"), SUFFIXES(".sg", ".SG"),
    SUFFIXES(".smc", ".SMC"), SUFFIXES(".smd", ".SMD"), SUFFIXES(".sms", ".SMS"),
    SUFFIXES(".spc", ".SPC"), SUFFIXES(".ssf", ".SSF"), SUFFIXES(".sub", ".SUB"),
    SUFFIXES(".toc", ".TOC"), SUFFIXES(".vb", ".VB"),   SUFFIXES(".ws", ".WS"),
    SUFFIXES(".wsc", ".WSC"), SUFFIXES(".zip", ".ZIP"),
};
const Suffix kZipSuffixes[] = {SUFFIXES(".zip", ".ZIP")};
#undef SUFFIXES

template <size_t N> bool ends_with_any(const char* name, size_t length, const Suffix (&table)[N]) {
    for (const Suffix& suffix : table)
        if (length >= suffix.length &&
            memcmp(name + length - suffix.length, suffix.text, suffix.length) == 0)
            return true;
    return false;
}

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

} // namespace

bool game_file_accepted(const char* name, size_t length, int filter_mode) {
    switch (filter_mode) {
    case kFilterAll:
        return true;
    case kFilterZip:
        return ends_with_any(name, length, kZipSuffixes);
    case kFilterRom:
        return ends_with_any(name, length, kRomSuffixes);
    default:
        return false;
    }
}

gchar* game_entry_new(const std::string& folder, const char* name, size_t length) {
    // name, separator, folder, separator (unless the folder already ends with one), name
    bool joined = !folder.empty() && folder.back() == G_DIR_SEPARATOR;
    size_t size = length + 1 + folder.size() + (joined ? 0 : 1) + length;
    gchar* entry = static_cast<gchar*>(g_malloc(size + 1));
    gchar* p = entry;
    memcpy(p, name, length);
    p += length;
    *p++ = G_DIR_SEPARATOR;
    memcpy(p, folder.data(), folder.size());
    p += folder.size();
    if (!joined)
        *p++ = G_DIR_SEPARATOR;
    memcpy(p, name, length);
    p[length] = '\0';
    return entry;
}

GSList* collect_game_entries(GSList* list, const char* folder, int view_mode, int filter_mode) {
    walk_folder(folder, view_mode == 1,
                [&list, filter_mode](const std::string& where, const char* name, size_t length) {
                    if (game_file_accepted(name, length, filter_mode))
                        list = g_slist_prepend(list, game_entry_new(where, name, length));
                });
    return list;
}

gint descend_sort(gconstpointer a, gconstpointer b) {
    return strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

gint ascend_sort(gconstpointer a, gconstpointer b) {
    return strcmp(static_cast<const char*>(b), static_cast<const char*>(a));
}

GSList* sort_game_entries(GSList* list, bool descending) {
    return g_slist_sort(list, descending ? ascend_sort : descend_sort);
}

size_t game_entry_name_length(const char* entry) { return strcspn(entry, G_DIR_SEPARATOR_S); }

gchar* game_display_name(const char* name, size_t length) {
    bool has_control = false;
    for (size_t i = 0; i < length && !has_control; ++i)
        has_control = is_control(static_cast<unsigned char>(name[i]));
    bool valid = g_utf8_validate(name, static_cast<gssize>(length), nullptr);
    if (valid && !has_control)
        return nullptr;
    g_autofree gchar* copy = g_strndup(name, length);
    g_autofree gchar* converted = valid ? nullptr : g_filename_display_name(copy);
    const char* utf8 = valid ? copy : converted;
    GString* shown = g_string_sized_new(strlen(utf8) + 8);
    for (const char* p = utf8; *p; ++p) {
        if (is_control(static_cast<unsigned char>(*p)))
            g_string_append(shown, "\xEF\xBF\xBD"); // U+FFFD
        else
            g_string_append_c(shown, *p);
    }
    return g_string_free(shown, FALSE);
}
