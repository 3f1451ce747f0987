/*
 * Judges a version line and splits configuration text into a hash table, using no state beyond its
 * arguments. accepted_version takes what follows the first space of line one and picks a rule by
 * the number after the name: component comparison from 1 upward, fixed byte positions otherwise.
 * The sized parse_cfg_text walks the lines with bounded searches, so its text needs no terminator;
 * the other form measures the text and forwards to it.
 */
#include "settings/emulator_cfg.h"

#include <cstring>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Compares two runs of decimal digits as numbers of any length.
int compare_numbers(const char* a, size_t a_len, const char* b, size_t b_len) {
    // Leading zeros go first, keeping at least one digit, so that length alone can rank unequal
    // runs: "021" becomes "21", and "100" beats "21" by having three digits.
    while (a_len > 1 && *a == '0')
        ++a, --a_len;
    while (b_len > 1 && *b == '0')
        ++b, --b_len;
    if (a_len != b_len)
        return a_len < b_len ? -1 : 1;
    int order = memcmp(a, b, a_len);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// "N.N.N[.N]" optionally followed by "-SUFFIX", at least 1.21.0.
bool acceptable_1x(const char* number, size_t len) {
    static const char* const kMinimum[] = {"1", "21", "0", "0"};
    const char* end = number + len;
    const char* dash = static_cast<const char*>(memchr(number, '-', len));
    if (dash != nullptr) {
        if (dash + 1 == end)
            return false;
        for (const char* c = dash + 1; c < end; ++c)
            if (!g_ascii_isalnum(*c) && *c != '_' && *c != '-' && *c != '.')
                return false;
        end = dash;
    }
    int parts = 0;
    int order = 0;
    const char* p = number;
    while (true) {
        const char* start = p;
        while (p < end && is_digit(*p))
            ++p;
        // The test for a fifth part comes before kMinimum is indexed, which keeps the index within
        // its four entries.
        if (p == start || parts == 4)
            return false;
        // The first unequal component settles the order: in 1.30.0 the 30 beats 21, and later
        // parts are checked for form only. 1.21.0 stays equal and passes, while 1.20.9 is already
        // lower at its second part.
        if (order == 0)
            order =
                compare_numbers(start, size_t(p - start), kMinimum[parts], strlen(kMinimum[parts]));
        ++parts;
        if (p == end)
            break;
        if (*p != '.')
            return false;
        ++p;
    }
    return parts >= 3 && order >= 0;
}

// The byte test of the 0.9.x version texts. Compared as signed characters: a byte outside
// ASCII is lower than every digit.
bool acceptable_09x(const char* version, size_t len) {
    auto at = [version](size_t i) { return static_cast<signed char>(version[i]); };
    // In "Mednafen 0.9.48" bytes 11, 13 and 14 are 9, 4 and 8, which passes; 0.9.38 fails on its
    // last digit. The length test must come first to keep at() inside the text.
    return !(len < 15 || at(11) != '9' || at(13) <= '2' || (at(13) == '3' && at(14) <= '8'));
}

} // namespace

gchar* accepted_version(const char* stdout_text, EmulatorSeries* series) {
    if (series != nullptr)
        *series = EmulatorSeries::none;
    if (stdout_text == nullptr || *stdout_text == '\0')
        return nullptr;
    const char* end = strchr(stdout_text, '\n');
    size_t line_len = end ? size_t(end - stdout_text) : strlen(stdout_text);
    const char* space = static_cast<const char*>(memchr(stdout_text, ' ', line_len));
    if (space == nullptr)
        return nullptr;
    const char* version = space + 1;
    size_t len = line_len - size_t(version - stdout_text);

    // The number after the emulator's name decides which rule applies.
    const char* name_end = static_cast<const char*>(memchr(version, ' ', len));
    // Without a second space the number is empty, so first_len stays 0 and the byte-position rule
    // decides.
    const char* number = name_end ? name_end + 1 : version + len;
    size_t number_len = len - size_t(number - version);
    size_t first_len = 0;
    while (first_len < number_len && is_digit(number[first_len]))
        ++first_len;
    EmulatorSeries found = EmulatorSeries::none;
    if (first_len > 0 && compare_numbers(number, first_len, "1", 1) >= 0) {
        if (acceptable_1x(number, number_len))
            found = EmulatorSeries::v1x;
    } else if (acceptable_09x(version, len)) {
        found = EmulatorSeries::v09x;
    }
    if (found == EmulatorSeries::none)
        return nullptr;
    if (series != nullptr)
        *series = found;
    // The caller owns this copy and frees it with g_free.
    return g_strndup(version, len);
}

void parse_cfg_text(const char* text, gsize length, GHashTable* values, CfgFlags* flags) {
    if (text == nullptr)
        return;
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* line_feed = static_cast<const char*>(memchr(line, '\n', size_t(end - line)));
        const char* line_end = line_feed ? line_feed : end;
        // A NUL byte ends its own line's text, as it would end the string of that line alone.
        const char* nul = static_cast<const char*>(memchr(line, '\0', size_t(line_end - line)));
        const char* text_end = nul ? nul : line_end;
        const char* next = line_feed ? line_feed + 1 : end;
        if (text_end == line || *line == ';') {
            line = next;
            continue;
        }
        const char* space = static_cast<const char*>(memchr(line, ' ', size_t(text_end - line)));
        gchar* name = g_strndup(line, size_t((space ? space : text_end) - line));
        // Only the first space splits: "a b c" gives the value "b c", and "a " gives an empty
        // string rather than null.
        gchar* value = space ? g_strndup(space + 1, size_t(text_end - space - 1)) : nullptr;
        // The names are compared before the insert, because the table takes ownership there and
        // may free a duplicate key at once.
        if (strcmp(name, "nes.overclock") == 0)
            flags->has_nes_overclock = true;
        if (strcmp(name, "md.overclock") == 0)
            flags->has_md_overclock = true;
        g_hash_table_insert(values, name, value);
        line = next;
    }
}

void parse_cfg_text(const char* text, GHashTable* values, CfgFlags* flags) {
    if (text != nullptr)
        parse_cfg_text(text, strlen(text), values, flags);
}
