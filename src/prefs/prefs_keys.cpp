#include "prefs/prefs_keys.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "settings/option_record.h"

namespace {

const gsize kNoLength = 0;

// Values are written with the key file's own escapes (\s \n \t \r \\, and \; in lists), so
// that files of earlier versions read the same, and with three more where the key file would
// lose the text: \f and \v, which its reader strips at the start of a value, and \xHH for
// each byte that is not UTF-8, since the file must be UTF-8 to be read at all.
void append_escaped(std::string& out, const char* text, size_t length, bool list_item) {
    const char* end = text + length;
    for (const char* p = text; p < end;) {
        gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == gunichar(-1) || c == gunichar(-2)) {
            char hex[5];
            g_snprintf(hex, sizeof hex, "\\x%02X", static_cast<guchar>(*p));
            out += hex;
            ++p;
            continue;
        }
        const char* next = c < 0x80 ? p + 1 : g_utf8_next_char(p);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\0':
            out += "\\x00";
            break;
        case ' ':
            out += p == text ? "\\s" : " ";
            break;
        case ';':
            out += list_item ? "\\;" : ";";
            break;
        default:
            out.append(p, next);
            break;
        }
        p = next;
    }
}

// Reads what append_escaped writes (and what the key file writes). A list ends each item with
// ";", the last one optionally. False for a text that is not UTF-8, an unknown escape, a NUL
// byte or a backslash at the end. Items past `limit` are only counted.
bool unescape(const char* raw, bool list, size_t limit, std::vector<std::string>* items,
              size_t* count) {
    if (!g_utf8_validate(raw, -1, nullptr))
        return false;
    std::string item;
    size_t found = 0;
    for (const char* p = raw; *p != '\0'; ++p) {
        bool keep = found < limit;
        if (list && *p == ';') {
            if (keep)
                items->push_back(std::move(item));
            item.clear();
            ++found;
            continue;
        }
        if (*p != '\\') {
            if (keep)
                item += *p;
            continue;
        }
        char decoded = 0;
        switch (*++p) {
        case 's':
            decoded = ' ';
            break;
        case 'n':
            decoded = '\n';
            break;
        case 't':
            decoded = '\t';
            break;
        case 'r':
            decoded = '\r';
            break;
        case 'f':
            decoded = '\f';
            break;
        case 'v':
            decoded = '\v';
            break;
        case '\\':
            decoded = '\\';
            break;
        case ';':
            if (!list)
                return false;
            decoded = ';';
            break;
        case 'x': {
            int high = g_ascii_xdigit_value(p[1]);
            int low = high < 0 ? -1 : g_ascii_xdigit_value(p[2]);
            if (low < 0)
                return false;
            decoded = static_cast<char>(high * 16 + low);
            if (decoded == '\0') // it would end the text there
                return false;
            p += 2;
            break;
        }
        default: // an unknown escape, or the end of the text
            return false;
        }
        if (keep)
            item += decoded;
    }
    if (!list || !item.empty()) {
        if (found < limit)
            items->push_back(std::move(item));
        ++found;
    }
    if (count != nullptr)
        *count = found;
    return true;
}

} // namespace

std::string escape_prefs_value(const char* text, size_t length) {
    std::string out;
    append_escaped(out, text, length, false);
    return out;
}

std::optional<std::string> unescape_prefs_value(const char* raw) {
    std::vector<std::string> items;
    if (raw == nullptr || !unescape(raw, false, 1, &items, nullptr))
        return std::nullopt;
    return std::move(items[0]);
}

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

std::optional<std::vector<std::string>> read_prefs_string_list(GKeyFile* prefs, const char* key,
                                                               size_t limit, size_t* count) {
    g_autofree gchar* raw = g_key_file_get_value(prefs, kPrefsGuiGroup, key, nullptr);
    std::vector<std::string> items;
    if (raw == nullptr || !unescape(raw, true, limit, &items, count))
        return std::nullopt;
    return items;
}

std::optional<bool> read_prefs_bool(GKeyFile* prefs, const char* key) {
    g_autoptr(GError) error = nullptr;
    gboolean value = g_key_file_get_boolean(prefs, kPrefsGuiGroup, key, &error);
    if (error != nullptr)
        return std::nullopt;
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
    std::string value;
    for (const std::string& item : list) {
        append_escaped(value, item.data(), item.size(), true);
        value += ';';
    }
    g_key_file_set_value(prefs, kPrefsGuiGroup, key, value.c_str());
}

void put_prefs_bool_list(GKeyFile* prefs, const char* key, const std::vector<bool>& list) {
    std::vector<gboolean> items(list.begin(), list.end());
    g_key_file_set_boolean_list(prefs, kPrefsGuiGroup, key, items.data(), items.size());
}

void put_emu_options(GKeyFile* prefs, GHashTable* changed_options, GHashTable* option_values) {
    OptionRecord record{option_values, changed_options, nullptr};
    for (const char* name : changed_option_names(record)) {
        if (*name == '\0' || !is_storable_key(name))
            continue;
        const char* value = stored_value(record, name);
        if (value != nullptr)
            g_key_file_set_value(prefs, kPrefsEmulatorGroup, name,
                                 escape_prefs_value(value, strlen(value)).c_str());
    }
}

void merge_emu_options(GKeyFile* prefs, GHashTable* option_values, GHashTable* changed_options,
                       GHashTable* origins) {
    OptionRecord record{option_values, changed_options, origins};
    gsize count = kNoLength;
    g_auto(GStrv) keys = g_key_file_get_keys(prefs, kPrefsEmulatorGroup, &count, nullptr);
    if (!keys)
        return;
    for (gsize i = 0; i < count; ++i) {
        const char* name = keys[i];
        g_autofree gchar* raw = g_key_file_get_value(prefs, kPrefsEmulatorGroup, name, nullptr);
        std::optional<std::string> value = unescape_prefs_value(raw);
        if (!value || *name == '\0')
            continue;
        record_option_change(record, name, value->c_str(), OptionOrigin::restored);
    }
}

bool is_storable_key(const char* name) {
    // The key file's reader drops blanks around a key, the vertical tab among them.
    auto blank = [](char c) { return g_ascii_isspace(c) || c == '\v'; };
    if (name == nullptr || *name == '\0' || *name == '#' || blank(*name))
        return false;
    size_t length = strlen(name);
    if (blank(name[length - 1]) || !g_utf8_validate(name, -1, nullptr))
        return false;
    // The key file's reader refuses a whole file whose first group has an "Encoding" other
    // than UTF-8.
    if (strcmp(name, "Encoding") == 0)
        return false;
    return strpbrk(name, "=[]\n\r") == nullptr;
}

int restorable_index(int index, int rows) {
    return index >= 0 && index < rows ? index : -1;
}

int restorable_size(int value, int screen) {
    // X11 window sizes are 16-bit; a larger one would be cut to some other size, or to 0.
    if (value <= 0 || value > G_MAXINT16)
        return 0;
    // A window far larger than the screen takes seconds to lay out and cannot be seen whole.
    return screen > 0 && value > screen ? screen : value;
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
    // A path that looks like a URI would be read back as one.
    if (g_utf8_validate(path.c_str(), -1, nullptr) && path.compare(0, 7, "file://") != 0)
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
