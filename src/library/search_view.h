// The game list's search: which rows the search entry's text leaves.
#pragma once

#include <functional>

#include "library/game_entries.h"

struct GuiState;

// Ctrl+F in the main window focuses the search entry.
void setup_game_search(GuiState* gui);
void release_game_search(GuiState* gui);
// The list's rows were replaced: their folded names are made again at the next search.
void game_search_rows_replaced(GuiState* gui);
// The rows whose file name or identified game name holds the entry's text, case-folded; an
// empty function while the entry is empty. Valid until the rows are replaced.
std::function<bool(const GameRow&)> game_search_filter(GuiState* gui);
