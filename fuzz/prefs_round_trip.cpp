// The preferences file: any text read as one, and a save followed by a load, which must give
// back every storable option and every list item as it was saved.
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "prefs/prefs_keys.h"
#include "settings/emulator_cfg.h"

namespace {

// Uses the input twice: as the text of a preferences file, given to the readers, and then as
// options and list items that are put into a key file, turned into text, loaded again by reload
// and compared with what was saved. The option tables work as a pair: changed holds full names,
// while values is keyed by the name without its first character, so lookups in values use name +
// 1.
KeyFilePtr reload(GKeyFile* prefs) {
    gsize length = 0;
    g_autofree gchar* text = g_key_file_to_data(prefs, &length, nullptr);
    FUZZ_CHECK(g_utf8_validate(text, gssize(length), nullptr));
    KeyFilePtr back(g_key_file_new());
    FUZZ_CHECK(g_key_file_load_from_data(back.get(), text, length, G_KEY_FILE_NONE, nullptr));
    return back;
}

// Whatever a file holds, reading it never fails badly.
void read_any_file(const std::string& text) {
    KeyFilePtr prefs(g_key_file_new());
    if (!g_key_file_load_from_data(prefs.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
        return;
    // Each key goes through all the readers, so a value is also read as types it was not written
    // for.
    for (const char* key : {"Bin", "Folders", "Hosts", "Width", "Show Systems", "Tooltips"}) {
        read_prefs_string(prefs.get(), key);
        read_prefs_string_list(prefs.get(), key, 3);
        read_prefs_bool(prefs.get(), key);
        read_prefs_bool_list(prefs.get(), key);
        read_prefs_int(prefs.get(), key);
    }
    GHashTable* values = new_option_values();
    GHashTable* changed = new_changed_options();
    merge_emu_options(prefs.get(), values, changed);
    g_hash_table_destroy(values);
    g_hash_table_destroy(changed);
}

} // namespace

int fuzz_prefs_round_trip(const uint8_t* data, size_t size) {
    read_any_file(std::string(reinterpret_cast<const char*>(data), size));

    // The input as "name\tvalue\n" option lines, then list items, one a line.
    FuzzInput in(data, size);
    // 0 to 7 options: a first byte of 10 gives 2. What the options leave of the input becomes list
    // items.
    const int options = in.byte() % 8;
    GHashTable* values = new_option_values();
    GHashTable* changed = new_changed_options();
    for (int i = 0; i < options && !in.empty(); ++i) {
        std::string name = in.piece('\t');
        std::string value = in.piece('\n');
        name = name.c_str(); // C strings, as the tables hold them
        // "-a" is stored here as "a". An empty name has no character to drop, and stepping over
        // its terminator would read past the string. When two names share a key, as "-a" and "+a"
        // do, the later value replaces the earlier one for both.
        g_hash_table_replace(values, g_strdup(name.c_str() + (name.empty() ? 0 : 1)),
                             g_strdup(value.c_str()));
        g_hash_table_add(changed, g_strdup(name.c_str()));
    }
    std::vector<std::string> list;
    while (!in.empty()) {
        std::string item = in.piece('\n');
        list.push_back(item.c_str());
    }

    KeyFilePtr prefs = new_prefs_key_file();
    put_emu_options(prefs.get(), changed, values);
    put_prefs_string_list(prefs.get(), "Hosts", list);
    // Folders are absolute paths, from the chooser; any bytes may follow the first "/".
    std::vector<std::string> folders;
    // The added "/" means that an empty item still gives a folder, "/", so both lists keep the
    // same length and order.
    for (const std::string& item : list)
        folders.push_back(folder_to_prefs("/" + item));
    put_prefs_string_list(prefs.get(), "Folders", folders);
    KeyFilePtr back = reload(prefs.get());

    GHashTable* loaded_values = new_option_values();
    GHashTable* loaded_changed = new_changed_options();
    merge_emu_options(back.get(), loaded_values, loaded_changed);
    GHashTableIter iter;
    gpointer key = nullptr;
    g_hash_table_iter_init(&iter, changed);
    guint stored = 0;
    while (g_hash_table_iter_next(&iter, &key, nullptr)) {
        const char* name = static_cast<const char*>(key);
        // The empty name has to be skipped before name + 1 is formed below. Names that
        // is_storable_key refuses are not expected back.
        if (*name == '\0' || !is_storable_key(name))
            continue;
        // Not null: the loop that filled changed also put a value under name + 1 for each name.
        const char* saved = static_cast<const char*>(g_hash_table_lookup(values, name + 1));
        const char* loaded = static_cast<const char*>(g_hash_table_lookup(loaded_values, name + 1));
        FUZZ_CHECK(loaded != nullptr);
        FUZZ_CHECK(strcmp(saved, loaded) == 0);
        FUZZ_CHECK(g_hash_table_contains(loaded_changed, name));
        ++stored;
    }
    // The loop finds lost options, this count finds extra ones: with two storable names and one
    // refused, exactly two may come back.
    FUZZ_CHECK(g_hash_table_size(loaded_changed) == stored);

    // An absent list compares unequal to an empty one, so a list without items must also read back
    // as present.
    FUZZ_CHECK(read_prefs_string_list(back.get(), "Hosts") == list);
    std::optional<std::vector<std::string>> folders_back =
        read_prefs_string_list(back.get(), "Folders");
    FUZZ_CHECK(folders_back && folders_back->size() == list.size());
    for (size_t i = 0; i < list.size(); ++i)
        FUZZ_CHECK(folder_from_prefs((*folders_back)[i]) == "/" + list[i]);

    g_hash_table_destroy(values);
    g_hash_table_destroy(changed);
    g_hash_table_destroy(loaded_values);
    g_hash_table_destroy(loaded_changed);
    return 0;
}
