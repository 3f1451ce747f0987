/*
 * Copies the option names into a set, then answers from such a set whether an option exists and
 * under which name to use it. restorable_option_name builds on emulator_option_name and drops what
 * the set lacks. A null set makes each non-null name count as known and leaves it unchanged.
 */
#include "settings/known_options.h"

#include <cstring>

#include "settings/option_names.h"

namespace {

const char kOldShader[] = ".pixshader";
const char kNewShader[] = ".shader";

bool known_key(GHashTable* known, const char* key) {
    return known == nullptr || g_hash_table_contains(known, key);
}

} // namespace

GHashTable* configuration_names(GHashTable* option_values, gchar** block) {
    GHashTable* names = g_hash_table_new(g_str_hash, g_str_equal);
    // The first pass sums the lengths with their terminators so the second can pack the keys into
    // one block that never moves, since the set points straight into it. An empty table still gets
    // one byte.
    size_t size = 0;
    GHashTableIter iter;
    gpointer key = nullptr;
    g_hash_table_iter_init(&iter, option_values);
    while (g_hash_table_iter_next(&iter, &key, nullptr))
        size += strlen(static_cast<const char*>(key)) + 1;
    gchar* at = *block = static_cast<gchar*>(g_malloc(size > 0 ? size : 1));
    g_hash_table_iter_init(&iter, option_values);
    while (g_hash_table_iter_next(&iter, &key, nullptr)) {
        const size_t length = strlen(static_cast<const char*>(key)) + 1;
        memcpy(at, key, length);
        g_hash_table_add(names, at);
        at += length;
    }
    return names;
}

bool emulator_knows(GHashTable* known, const char* full_name) {
    return full_name != nullptr && known_key(known, option_key(full_name));
}

gchar* emulator_option_name(GHashTable* known, const char* full_name) {
    if (full_name == nullptr)
        return nullptr;
    const size_t length = strlen(full_name);
    const size_t tail = sizeof kOldShader - 1;
    // Only "-<module>.pixshader" itself: a module name must stand before the tail.
    if (known == nullptr || length <= tail + 1 || full_name[0] != '-' ||
        strcmp(full_name + length - tail, kOldShader) != 0 ||
        known_key(known, option_key(full_name)))
        return g_strdup(full_name);
    // For "-nes.pixshader" the length is 14 and the tail 10, which leaves "-nes" and gives
    // "-nes.shader", returned only if the set holds it.
    g_autofree gchar* module = g_strndup(full_name, length - tail);
    g_autofree gchar* renamed = g_strconcat(module, kNewShader, nullptr);
    if (known_key(known, option_key(renamed)))
        return static_cast<gchar*>(g_steal_pointer(&renamed));
    return g_strdup(full_name);
}

gchar* restorable_option_name(GHashTable* known, const char* full_name) {
    g_autofree gchar* name = emulator_option_name(known, full_name);
    if (name != nullptr && !emulator_knows(known, name))
        return nullptr;
    // Stealing clears the local pointer, so g_autofree does not free the string being returned.
    return static_cast<gchar*>(g_steal_pointer(&name));
}
