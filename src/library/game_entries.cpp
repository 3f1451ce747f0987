#include "library/game_entries.h"

#include <cstring>
#include <string_view>

#include "platform/folder_walk.h"

namespace {

// An extension in the two case forms that are accepted; no other mix of cases is.
struct Extension {
    std::string_view lower;
    std::string_view upper;
};

// ROM and CD images; ZIP archives are among them.
constexpr Extension kRomExtensions[] = {
    {".bin", ".BIN"}, {".ccd", ".CCD"}, {".com", ".COM"}, {".cue", ".CUE"}, {".fds", ".FDS"},
    {".fig", ".FIG"}, {".gb", ".GB"},   {".gba", ".GBA"}, {".gbc", ".GBC"}, {".gen", ".GEN"},
    {".gg", ".GG"},   {".img", ".IMG"}, {".iso", ".ISO"}, {".lnx", ".LNX"}, {".m3u", ".M3U"},
    {".md", ".MD"},   {".mv", ".MV"},   {".nes", ".NES"}, {".ng", ".NG"},   {".ngc", ".NGC"},
    {".ngp", ".NGP"}, {".npc", ".NPC"}, {".pce", ".PCE"}, {".sc", ".SC"},   {".sf7", ".SF7"},
    {".sfc", ".SFC"}, {".sg", ".SG"},   {".smc", ".SMC"}, {".smd", ".SMD"}, {".sms", ".SMS"},
    {".spc", ".SPC"}, {".ssf", ".SSF"}, {".sub", ".SUB"}, {".toc", ".TOC"}, {".vb", ".VB"},
    {".ws", ".WS"},   {".wsc", ".WSC"}, {".zip", ".ZIP"},
};
constexpr Extension kZipExtensions[] = {{".zip", ".ZIP"}};

bool ends_with(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           memcmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

template <size_t N> bool ends_with_any(std::string_view name, const Extension (&table)[N]) {
    for (const Extension& extension : table)
        if (ends_with(name, extension.lower) || ends_with(name, extension.upper))
            return true;
    return false;
}

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

bool game_file_accepted(const char* name, size_t length, int filter_mode) {
    switch (filter_mode) {
    case kFilterAll:
        return true;
    case kFilterZip:
        return ends_with_any({name, length}, kZipExtensions);
    case kFilterRom:
        return ends_with_any({name, length}, kRomExtensions);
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

GSList* collect_game_entries(GSList* list, const char* folder, int view_mode, int filter_mode,
                             WalkProgress* progress) {
    walk_folder(
        folder, view_mode == 1,
        [&list, filter_mode, progress](const std::string& where, const char* name, size_t length) {
            if (progress != nullptr)
                progress->seen.fetch_add(1, std::memory_order_relaxed);
            if (game_file_accepted(name, length, filter_mode))
                list = g_slist_prepend(list, game_entry_new(where, name, length));
        },
        progress != nullptr ? &progress->cancel : nullptr);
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

size_t game_entry_name_length(const char* entry) {
    return strcspn(entry, G_DIR_SEPARATOR_S);
}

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
