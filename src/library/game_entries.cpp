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

namespace {

size_t entry_size(const std::string& folder, size_t length) {
    bool joined = !folder.empty() && folder.back() == G_DIR_SEPARATOR;
    return length + 1 + folder.size() + (joined ? 0 : 1) + length + 1;
}

// name, separator, folder, separator (unless the folder already ends with one), name, NUL
void write_entry(char* p, const std::string& folder, const char* name, size_t length) {
    bool joined = !folder.empty() && folder.back() == G_DIR_SEPARATOR;
    memcpy(p, name, length);
    p += length;
    *p++ = G_DIR_SEPARATOR;
    memcpy(p, folder.data(), folder.size());
    p += folder.size();
    if (!joined)
        *p++ = G_DIR_SEPARATOR;
    memcpy(p, name, length);
    p[length] = '\0';
}

// Blocks grow from small (a folder of a few games) to large (a library of a million).
constexpr size_t kFirstBlock = 16 * 1024;
constexpr size_t kLargestBlock = 1024 * 1024;

} // namespace

gchar* game_entry_new(const std::string& folder, const char* name, size_t length) {
    gchar* entry = static_cast<gchar*>(g_malloc(entry_size(folder, length)));
    write_entry(entry, folder, name, length);
    return entry;
}

char* TextBlocks::allocate(size_t size) {
    if (size > left_) {
        size_t block = std::min(kLargestBlock, kFirstBlock << std::min<size_t>(blocks_.size(), 8));
        block = std::max(block, size);
        blocks_.emplace_back(new char[block]);
        next_ = blocks_.back().get();
        left_ = block;
    }
    char* at = next_;
    next_ += size;
    left_ -= size;
    return at;
}

void TextBlocks::adopt(TextBlocks&& other) {
    // New texts still go to this one's current block; the other's blocks are only kept.
    for (auto& block : other.blocks_)
        blocks_.push_back(std::move(block));
    other.blocks_.clear();
    other.next_ = nullptr;
    other.left_ = 0;
}

void GameRows::add(const std::string& folder, const char* name, size_t length) {
    char* entry = texts.allocate(entry_size(folder, length));
    write_entry(entry, folder, name, length);
    rows.push_back({entry, static_cast<guint32>(length), 0});
}

void GameRows::add_path(const char* path) {
    const char* slash = strrchr(path, G_DIR_SEPARATOR);
    const char* name = slash != nullptr ? slash + 1 : path;
    size_t length = strlen(name);
    if (length == 0)
        return;
    if (slash == nullptr) {
        // A bare file name is its own path.
        char* entry = texts.allocate(2 * length + 2);
        memcpy(entry, name, length);
        entry[length] = G_DIR_SEPARATOR;
        memcpy(entry + length + 1, name, length + 1);
        rows.push_back({entry, static_cast<guint32>(length), 0});
        return;
    }
    // The root keeps its one separator.
    std::string folder(path, slash == path ? 1 : static_cast<size_t>(slash - path));
    add(folder, name, length);
}

void GameRows::append(GameRows&& other) {
    if (rows.empty())
        rows = std::move(other.rows);
    else
        rows.insert(rows.end(), other.rows.begin(), other.rows.end());
    other.rows.clear();
    texts.adopt(std::move(other.texts));
}

void collect_game_rows(GameRows& rows, const char* folder, int view_mode, int filter_mode,
                       WalkProgress* progress) {
    // A tree is read by a few threads at once, each adding to its own rows; one folder by one.
    bool recursive = view_mode == kViewRecursive;
    int workers = recursive ? static_cast<int>(std::clamp(g_get_num_processors(), 1u, 4u)) : 1;
    std::vector<GameRows> found(workers);
    walk_folder_shared(
        folder, recursive, workers,
        [&found, filter_mode, progress](int worker, const std::string& where, const char* name,
                                        size_t length) {
            if (progress != nullptr)
                progress->seen.fetch_add(1, std::memory_order_relaxed);
            if (game_file_accepted(name, length, filter_mode))
                found[worker].add(where, name, length);
        },
        progress != nullptr ? &progress->cancel : nullptr);
    size_t total = rows.rows.size();
    for (const GameRows& part : found)
        total += part.rows.size();
    rows.rows.reserve(total);
    for (GameRows& part : found)
        rows.append(std::move(part));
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
    guint32 row;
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

void sort_game_rows(std::vector<GameRow>& rows, bool descending) {
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.push_back({0, 0, rows[i].entry, static_cast<guint32>(i)});
    sort_keys(keys.data(), keys.data() + keys.size(), 0);
    // Entries are all different, so Z to A is A to Z read backwards.
    if (descending)
        std::reverse(keys.begin(), keys.end());
    std::vector<GameRow> sorted;
    sorted.reserve(rows.size());
    for (const SortKey& key : keys)
        sorted.push_back(rows[key.row]);
    rows = std::move(sorted);
}

std::vector<std::string> insert_game_rows(GameRows& sorted, GameRows&& more) {
    auto before = [](const GameRow& row, const char* entry) {
        return strcmp(row.entry, entry) < 0;
    };
    const size_t count = more.rows.size();
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&more](size_t a, size_t b) {
        return strcmp(more.rows[a].entry, more.rows[b].entry) < 0;
    });
    // The new rows A to Z, without those listed already or given twice.
    std::vector<bool> kept(count, false);
    std::vector<GameRow> fresh;
    const GameRow* previous = nullptr;
    for (size_t i : order) {
        const GameRow& row = more.rows[i];
        const bool twice = previous != nullptr && strcmp(previous->entry, row.entry) == 0;
        previous = &row;
        if (twice)
            continue;
        auto at = std::lower_bound(sorted.rows.begin(), sorted.rows.end(), row.entry, before);
        if (at != sorted.rows.end() && strcmp(at->entry, row.entry) == 0)
            continue;
        kept[i] = true;
        fresh.push_back(row);
    }
    // From the last new row to the first: each finds its place among the rows not yet moved,
    // and those after it move up by the new rows still to come and itself.
    const size_t old_count = sorted.rows.size();
    sorted.rows.resize(old_count + fresh.size());
    auto begin = sorted.rows.begin();
    size_t unmoved = old_count;
    for (size_t j = fresh.size(); j-- > 0;) {
        const size_t place =
            std::lower_bound(begin, begin + unmoved, fresh[j].entry, before) - begin;
        std::move_backward(begin + place, begin + unmoved, begin + unmoved + j + 1);
        sorted.rows[place + j] = fresh[j];
        unmoved = place;
    }
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i)
        if (kept[i])
            paths.emplace_back(more.rows[i].entry + more.rows[i].name_length + 1);
    more.rows.clear();
    sorted.texts.adopt(std::move(more.texts));
    return paths;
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
