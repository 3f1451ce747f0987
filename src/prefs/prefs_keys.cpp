#include "prefs/prefs_keys.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "settings/option_origin.h"

namespace {

const gsize kNoLength = 0;

} // namespace

KeyFilePtr new_prefs_key_file() {
    KeyFilePtr prefs(g_key_file_new());
    g_key_file_set_comment(prefs.get(), nullptr, nullptr, kPrefsTopComment, nullptr);
    return prefs;
}

KeyFilePtr read_prefs_key_file(const char* path) {
    KeyFilePtr prefs(g_key_file_new());
    if (!g_key_file_load_from_file(prefs.get(), path, G_KEY_FILE_NONE, nullptr))
        return nullptr;
    return prefs;
}

std::optional<std::string> read_prefs_string(GKeyFile* prefs, const char* key) {
    g_autofree gchar* value = g_key_file_get_string(prefs, kPrefsGuiGroup, key, nullptr);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::vector<std::string>> read_prefs_string_list(GKeyFile* prefs, const char* key) {
    gsize length = kNoLength;
    StrvPtr list(g_key_file_get_string_list(prefs, kPrefsGuiGroup, key, &length, nullptr));
    if (!list)
        return std::nullopt;
    return std::vector<std::string>(list.get(), list.get() + length);
}

std::optional<bool> read_prefs_bool(GKeyFile* prefs, const char* key) {
    GError* error = nullptr;
    gboolean value = g_key_file_get_boolean(prefs, kPrefsGuiGroup, key, &error);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

std::optional<std::vector<bool>> read_prefs_bool_list(GKeyFile* prefs, const char* key) {
    gsize length = kNoLength;
    g_autofree gboolean* list =
        g_key_file_get_boolean_list(prefs, kPrefsGuiGroup, key, &length, nullptr);
    if (list == nullptr)
        return std::nullopt;
    return std::vector<bool>(list, list + length);
}

int read_prefs_int(GKeyFile* prefs, const char* key) {
    // An error leaves the value 0, which is what a missing or broken integer counts as.
    return g_key_file_get_integer(prefs, kPrefsGuiGroup, key, nullptr);
}

void put_prefs_string_list(GKeyFile* prefs, const char* key, const std::vector<std::string>& list) {
    std::vector<const gchar*> items;
    items.reserve(list.size() + 1);
    for (const std::string& item : list)
        items.push_back(item.c_str());
    items.push_back(nullptr);
    g_key_file_set_string_list(prefs, kPrefsGuiGroup, key, items.data(), list.size());
}

void put_prefs_bool_list(GKeyFile* prefs, const char* key, const std::vector<bool>& list) {
    std::vector<gboolean> items(list.begin(), list.end());
    g_key_file_set_boolean_list(prefs, kPrefsGuiGroup, key, items.data(), items.size());
}

void put_emu_options(GKeyFile* prefs, GHashTable* changed_options, GHashTable* option_values) {
    // Sorted, so that the same options always give the same file.
    std::vector<const char*> names;
    GHashTableIter iter;
    gpointer key = nullptr;
    g_hash_table_iter_init(&iter, changed_options);
    while (g_hash_table_iter_next(&iter, &key, nullptr))
        names.push_back(static_cast<const char*>(key));
    std::sort(names.begin(), names.end(),
              [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    for (const char* name : names) {
        if (*name == '\0' || !is_storable_key(name))
            continue;
        const char* value = static_cast<const char*>(g_hash_table_lookup(option_values, name + 1));
        if (value != nullptr)
            g_key_file_set_string(prefs, kPrefsEmulatorGroup, name, value);
    }
}

void merge_emu_options(GKeyFile* prefs, GHashTable* option_values, GHashTable* changed_options,
                       GHashTable* origins) {
    gsize count = kNoLength;
    StrvPtr keys(g_key_file_get_keys(prefs, kPrefsEmulatorGroup, &count, nullptr));
    if (!keys)
        return;
    for (gsize i = 0; i < count; ++i) {
        const char* name = keys.get()[i];
        gchar* value = g_key_file_get_string(prefs, kPrefsEmulatorGroup, name, nullptr);
        if (value == nullptr || *name == '\0') {
            g_free(value);
            continue;
        }
        g_hash_table_replace(option_values, g_strdup(name + 1), value);
        g_hash_table_add(changed_options, g_strdup(name));
        note_option_origin(origins, name, OptionOrigin::restored);
    }
}

bool is_storable_key(const char* name) {
    if (name == nullptr || *name == '\0' || *name == '#' || *name == ' ')
        return false;
    size_t length = strlen(name);
    if (name[length - 1] == ' ' || !g_utf8_validate(name, -1, nullptr))
        return false;
    return strpbrk(name, "=[]\n\r") == nullptr;
}

int restorable_index(int index, int rows) {
    return index >= 0 && index < rows ? index : -1;
}

int restorable_size(int value) {
    // X11 window sizes are 16-bit; a larger one would be cut to some other size, or to 0.
    return value > 0 && value <= G_MAXINT16 ? value : 0;
}

std::optional<int> parse_list_row(const char* path) {
    if (path == nullptr || *path == '\0')
        return std::nullopt;
    long long row = 0;
    for (const char* p = path; *p != '\0'; ++p) {
        if (!g_ascii_isdigit(*p))
            return std::nullopt;
        row = row * 10 + (*p - '0');
        if (row > INT_MAX)
            return std::nullopt;
    }
    return static_cast<int>(row);
}

std::string folder_to_prefs(const std::string& path) {
    if (g_utf8_validate(path.c_str(), -1, nullptr))
        return path;
    g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    return uri ? uri : path;
}

std::string folder_from_prefs(const std::string& text) {
    if (text.compare(0, 7, "file://") != 0)
        return text;
    g_autofree gchar* path = g_filename_from_uri(text.c_str(), nullptr, nullptr);
    return path ? path : text;
}
