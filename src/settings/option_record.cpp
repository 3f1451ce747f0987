/*
 * Keeps option values, the set of changed names and the origins of changes in three hash tables,
 * which the functions share through a record of pointers. A change goes through
 * record_option_change, which marks the name and then stores the value; filling in a value that is
 * no change uses store_option_value alone. The values are keyed without the leading "-" and the
 * other two tables with it, so full names pass through option_key on their way to the values.
 * effective_value reads the override layers first and falls back to the stored value.
 */
#include "settings/option_record.h"

#include <algorithm>
#include <cstring>

#include "settings/option_names.h"

GHashTable* new_option_values() {
    return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
}

GHashTable* new_changed_options() {
    return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
}

OptionRecord new_option_record() {
    OptionRecord record;
    record.values = new_option_values();
    record.changed = new_changed_options();
    record.origins = new_option_origins();
    return record;
}

void free_option_record(OptionRecord* record) {
    // Null tables are skipped, and the pointers are cleared so that a second call does nothing.
    for (GHashTable** table : {&record->values, &record->changed, &record->origins}) {
        if (*table != nullptr)
            g_hash_table_destroy(*table);
        *table = nullptr;
    }
}

const char* stored_value(const OptionRecord& record, OptionKey key) {
    if (record.values == nullptr || key.text == nullptr)
        return nullptr;
    return static_cast<const char*>(g_hash_table_lookup(record.values, key.text));
}

const char* stored_value(const OptionRecord& record, const char* full_name) {
    return full_name != nullptr ? stored_value(record, OptionKey{option_key(full_name)}) : nullptr;
}

bool find_stored_value(const OptionRecord& record, const char* full_name, const char** value) {
    gpointer found = nullptr;
    // The extended lookup tells an absent option from one stored with a null value, which a plain
    // lookup cannot. When it finds nothing, `found` stays null.
    bool present =
        record.values != nullptr && full_name != nullptr &&
        g_hash_table_lookup_extended(record.values, option_key(full_name), nullptr, &found);
    if (value != nullptr)
        *value = static_cast<const char*>(found);
    return present;
}

void store_option_value(const OptionRecord& record, const char* full_name, const char* value) {
    // Both copies are made before the old entry is freed, so `value` may point at the text being
    // replaced. g_strdup turns null into null, which keeps an option without a value.
    if (record.values != nullptr && full_name != nullptr)
        g_hash_table_replace(record.values, g_strdup(option_key(full_name)), g_strdup(value));
}

void clear_stored_values(const OptionRecord& record) {
    if (record.values != nullptr)
        g_hash_table_remove_all(record.values);
}

void mark_option_changed(const OptionRecord& record, const char* full_name, OptionOrigin origin) {
    if (record.changed == nullptr || full_name == nullptr)
        return;
    // Adding a name already in the set frees the old key and keeps the new copy, so a pointer from
    // changed_option_names stops being valid even then.
    g_hash_table_add(record.changed, g_strdup(full_name));
    note_option_origin(record.origins, full_name, origin);
}

void record_option_change(const OptionRecord& record, const char* full_name, const char* value,
                          OptionOrigin origin) {
    mark_option_changed(record, full_name, origin);
    store_option_value(record, full_name, value);
}

bool is_option_changed(const OptionRecord& record, const char* full_name) {
    return record.changed != nullptr && full_name != nullptr &&
           g_hash_table_contains(record.changed, full_name);
}

OptionOrigin change_origin(const OptionRecord& record, const char* full_name) {
    return option_origin(record.origins, full_name);
}

void drop_option_change(const OptionRecord& record, const char* full_name) {
    if (full_name == nullptr)
        return;
    if (record.changed != nullptr)
        g_hash_table_remove(record.changed, full_name);
    if (record.origins != nullptr)
        g_hash_table_remove(record.origins, full_name);
}

void drop_option_changes(const OptionRecord& record) {
    if (record.changed != nullptr)
        g_hash_table_remove_all(record.changed);
    if (record.origins != nullptr)
        g_hash_table_remove_all(record.origins);
}

std::vector<const char*> changed_option_names(const OptionRecord& record) {
    std::vector<const char*> names;
    if (record.changed == nullptr)
        return names;
    names.reserve(g_hash_table_size(record.changed));
    GHashTableIter iter;
    gpointer key = nullptr;
    g_hash_table_iter_init(&iter, record.changed);
    while (g_hash_table_iter_next(&iter, &key, nullptr))
        names.push_back(static_cast<const char*>(key));
    // Hash table order is arbitrary, hence the sort. The vector holds the table's own keys, not
    // copies.
    std::sort(names.begin(), names.end(),
              [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    return names;
}

EffectiveValue effective_value(const OptionRecord& record,
                               const std::vector<const OptionLayer*>& layers,
                               const char* full_name) {
    EffectiveValue effective;
    if (full_name == nullptr)
        return effective;
    const char* key = option_key(full_name);
    // Walks from the highest layer down and stops at the first hit: if the module's file sets 2
    // and the game's file, last in `layers`, sets 3, the result is 3.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        if (*layer == nullptr)
            continue;
        auto found = (*layer)->values.find(key);
        if (found != (*layer)->values.end()) {
            // Points into the layer's map, so the layer must outlive the result and stay
            // unchanged.
            effective.value = found->second.c_str();
            effective.layer = *layer;
            return effective;
        }
    }
    effective.value = stored_value(record, full_name);
    return effective;
}
