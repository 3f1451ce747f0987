// The game list's search: texts compared without regard to case, in any script.
#pragma once

#include <glib.h>

// The form in which a text is searched: valid UTF-8, case-folded and normalised (NFKC), so
// "ИГРА", "игра" and "Игра" are one text, as are "GAME" and "game". Never nullptr.
gchar* search_fold(const char* text, gssize length = -1);

// True when the folded `haystack` contains the folded `needle`; an empty needle is in every text.
bool search_contains(const char* folded_haystack, const char* folded_needle);
