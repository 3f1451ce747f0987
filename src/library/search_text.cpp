/*
 * Brings texts to one folded form so that a plain byte search ignores case; both arguments of
 * search_contains must already be folded by search_fold, whose result the caller frees with
 * g_free.
 */
#include "library/search_text.h"

#include <cstring>

gchar* search_fold(const char* text, gssize length) {
    if (text == nullptr)
        return g_strdup("");
    // Most names are ASCII, whose folded form is its lower case: no need for the tables.
    size_t n = length < 0 ? strlen(text) : size_t(length);
    bool ascii = true;
    // An embedded NUL also leaves the short way, as g_ascii_strdown would stop there.
    for (size_t i = 0; i < n && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80 && text[i] != '\0';
    if (ascii)
        return g_ascii_strdown(text, gssize(n));
    g_autofree gchar* valid = g_utf8_make_valid(text, length);
    g_autofree gchar* folded = g_utf8_casefold(valid, -1);
    gchar* normal = g_utf8_normalize(folded, -1, G_NORMALIZE_ALL_COMPOSE);
    return normal != nullptr ? normal : g_strdup(folded);
}

bool search_contains(const char* folded_haystack, const char* folded_needle) {
    return folded_needle[0] == '\0' || strstr(folded_haystack, folded_needle) != nullptr;
}
