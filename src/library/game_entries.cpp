#include "library/game_entries.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/folder_walk.h"

namespace {

// Suffixes in lower case; a name is listed with the suffix in all-lower or all-upper case, no
// other mix. Each is a dot and up to three letters or digits.
constexpr std::string_view kRomSuffixes[] = {
    ".bin", ".ccd", ".com", ".cue", ".fds", ".fig", ".gb",  ".gba", ".gbc", ".gen",
    ".gg",  ".img", ".iso", ".lnx", ".m3u", ".md",  ".mv",  ".nes", ".ng",  ".ngc",
    ".ngp", ".npc", ".pce", ".sc",  ".sf7", ".sfc", ".sg",  ".smc", ".smd", ".sms",
    ".spc", ".ssf", ".sub", ".toc", ".vb",  ".ws",  ".wsc", ".zip", // ROM and CD images, ZIP
};
constexpr std::string_view kZipSuffixes[] = {".zip"};
constexpr size_t kLongestSuffix = 4;

// Called for every file of a walk: only the text from the last dot, within the last few bytes,
// can be one of the suffixes, so its lower-case form is looked up once.
template <size_t N>
bool has_suffix(const char* name, size_t length, const std::string_view (&table)[N]) {
    size_t dot = length;
    for (size_t i = 1; i <= kLongestSuffix && i <= length && dot == length; ++i)
        if (name[length - i] == '.')
            dot = length - i;
    if (dot == length)
        return false;
    std::string_view suffix(name + dot, length - dot);
    char lower[kLongestSuffix];
    bool has_lower = false, has_upper = false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        has_lower = has_lower || g_ascii_islower(suffix[i]);
        has_upper = has_upper || g_ascii_isupper(suffix[i]);
        lower[i] = g_ascii_tolower(suffix[i]);
    }
    if (has_lower && has_upper)
        return false;
    std::string_view folded(lower, suffix.size());
    return std::find(std::begin(table), std::end(table), folded) != std::end(table);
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
        return has_suffix(name, length, kZipSuffixes);
    case kFilterRom:
        return has_suffix(name, length, kRomSuffixes);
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
    // A tree is read by a few threads at once, each adding to its own list; one folder by one.
    bool recursive = view_mode == kViewRecursive;
    int workers = recursive ? static_cast<int>(std::clamp(g_get_num_processors(), 1u, 4u)) : 1;
    std::vector<GSList*> found(workers, nullptr);
    walk_folder_shared(
        folder, recursive, workers,
        [&found, filter_mode, progress](int worker, const std::string& where, const char* name,
                                        size_t length) {
            if (progress != nullptr)
                progress->seen.fetch_add(1, std::memory_order_relaxed);
            if (game_file_accepted(name, length, filter_mode))
                found[worker] = g_slist_prepend(found[worker], game_entry_new(where, name, length));
        },
        progress != nullptr ? &progress->cancel : nullptr);
    for (GSList* part : found)
        list = g_slist_concat(part, list);
    return list;
}

gint descend_sort(gconstpointer a, gconstpointer b) {
    return strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

gint ascend_sort(gconstpointer a, gconstpointer b) {
    return strcmp(static_cast<const char*>(b), static_cast<const char*>(a));
}

namespace {

// 16 bytes of an entry from `offset` on, as two big-endian numbers, which order like the bytes.
struct SortKey {
    guint64 high, low;
    const char* text;
    GSList* node;
};

guint64 big_endian_bytes(const char* text, size_t length) {
    guint64 value = 0;
    for (size_t i = 0; i < 8; ++i)
        value = value << 8 | (i < length ? static_cast<unsigned char>(text[i]) : 0u);
    return value;
}

bool same_bytes(const SortKey& a, const SortKey& b) {
    return a.high == b.high && a.low == b.low;
}

// Sorts texts that agree up to `offset` by their next 16 bytes, then each run that agrees on
// those too by the 16 after them. The comparisons read the array, not the texts, which lie all
// over the heap: each text is read once for every 16 bytes it shares with another.
void sort_keys(SortKey* begin, SortKey* end, size_t offset) {
    for (SortKey* key = begin; key != end; ++key) {
        const char* bytes = key->text + offset;
        size_t length = strnlen(bytes, 16);
        key->high = big_endian_bytes(bytes, length);
        key->low = length > 8 ? big_endian_bytes(bytes + 8, length - 8) : 0;
    }
    std::sort(begin, end, [](const SortKey& a, const SortKey& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
    for (SortKey* run = begin; run != end;) {
        SortKey* next = run + 1;
        while (next != end && same_bytes(*run, *next))
            ++next;
        // A run whose 16 bytes hold the end is of equal texts, already in order.
        if (next - run > 1 && (run->low & 0xFF) != 0)
            sort_keys(run, next, offset + 16);
        run = next;
    }
}

} // namespace

GSList* sort_game_entries(GSList* list, bool descending) {
    std::vector<SortKey> keys;
    for (GSList* l = list; l != nullptr; l = l->next)
        keys.push_back({0, 0, static_cast<const char*>(l->data), l});
    sort_keys(keys.data(), keys.data() + keys.size(), 0);
    // The nodes are linked again in the new order; entries are all different, so Z to A is
    // A to Z read backwards.
    GSList* head = nullptr;
    auto link = [&head](SortKey& key) {
        key.node->next = head;
        head = key.node;
    };
    if (descending)
        std::for_each(keys.begin(), keys.end(), link);
    else
        std::for_each(keys.rbegin(), keys.rend(), link);
    return head;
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
