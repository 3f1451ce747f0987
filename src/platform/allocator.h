// How the C library's allocator is tuned for the front-end's large lists.
#pragma once

// Makes every free of a small block join its free neighbours at once. By default the GNU C
// library keeps small freed blocks aside and joins them all at the next large request: after
// the identities of a million games are given back in slices, that one request holds the main
// loop for up to a tenth of a second. Elsewhere it does nothing.
void join_small_frees_at_once();
