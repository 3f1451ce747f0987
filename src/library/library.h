// The game list and the remembered folders and hosts.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

struct GuiState;

extern "C" {
void open_folder(GtkWidget* widget, GuiState* gui);
void remove_folder(GtkWidget* widget, GuiState* gui);
// Rebuilds the game list for the folder active in "cbpath"; also called with no combo.
void fill_list(GtkComboBox* combo, GuiState* gui);
void header_clicked(GtkTreeViewColumn* column, GuiState* gui);
void on_radiomenuall_activate(GtkMenuItem* item, GuiState* gui);
void on_radiomenuzip_activate(GtkMenuItem* item, GuiState* gui);
void on_radiomenucue_activate(GtkMenuItem* item, GuiState* gui);
void on_normalmenu_activate(GtkMenuItem* item, GuiState* gui);
void on_recursivemenu_activate(GtkMenuItem* item, GuiState* gui);
void add_host(GtkWidget* widget, GuiState* gui);
void remove_host(GtkWidget* widget, GuiState* gui);
// Walks the listed folder again ("Обновить список", F5).
void refresh_list(GtkWidget* widget, GuiState* gui);
// The list's context menu: a right click on a row, or the menu key.
gboolean gamelist_button_press(GtkWidget* view, GdkEventButton* event, GuiState* gui);
gboolean gamelist_popup_menu(GtkWidget* view, GuiState* gui);
// The search entry: typing filters the list, Escape and the clear icon empty it.
void search_changed(GtkEditable* entry, GuiState* gui);
gboolean search_key_press(GtkWidget* entry, GdkEventKey* event, GuiState* gui);
void search_icon_press(GtkEntry* entry, GtkEntryIconPosition position, GdkEvent* event,
                       GuiState* gui);
}

// Shows only the rows whose file name or game name holds the search entry's text.
void apply_game_search(GuiState* gui);

// Adds the files `added` (full paths) to the list and takes `removed` (files, or folders with
// all their files) out of it, without a walk, keeping the selected game selected.
void change_listed_files(GuiState* gui, const std::vector<std::string>& added,
                         const std::vector<std::string>& removed);
// Walks the listed folder again, and selects the same game after it when it is still there.
void refresh_list_keeping_selection(GuiState* gui);

struct GameRows;

// Puts the mark of a game with its own override file (an icon, a tooltip naming the file) into
// the game list, and makes the list's menu offer to remove that file; start-up calls it once.
void show_own_settings_marks(GuiState* gui);

extern "C" {
// "Удалить настройки игры" of the list's menu: the selected game's own file, after a question.
void on_deletesettingsmenuitem_activate(GtkMenuItem* item, GuiState* gui);
}

// Shows `rows` as the game list instead of the folder's, in their order read in the header's
// direction, and selects the first, as a refill does.
void show_game_rows(GuiState* gui, GameRows&& rows);

// True until the list of the shown folder is filled: while its walk runs on its thread, and
// while the view is told of the rows it did not take at once or of those it no longer holds.
bool folder_walk_running(GuiState* gui);
// The list's other work in slices of the idle loop (the identification's, the folder watch's,
// the search's) takes turns (`SliceTurns`), after the view's slices: a slice runs only when this
// is true, else it waits for the next turn of the loop, so that slices never add up in one turn.
enum class SliceWork : unsigned { view, deliver, ask, drop, watch, retire, fold };
bool take_slice_turn(GuiState* gui, SliceWork work);
// A view holding more rows than this keeps them when the list changes and lets the extra ones
// go in slices: letting them all go at once holds the main loop for tens of milliseconds a
// million rows. Tests lower it.
extern int game_view_rows_let_go_at_once;
// Walks whose thread has not been joined yet, cancelled ones included.
size_t folder_walk_threads(GuiState* gui);
// Cancels every walk and waits for their threads; their results are dropped.
void release_folder_walks(GuiState* gui);

// Puts `text` at the top of the combo box's one-column list store and makes it the active row
// (for "cbpath" that scans and shows the folder at once). Duplicates are not checked. A combo
// without an entry shows its rows as file names in readable UTF-8; the rows keep the bytes.
void add_combo(GtkComboBox* combo, const char* text);
// The same without making the row active: the rows of the preferences file are put back so.
void prepend_combo_row(GtkComboBox* combo, const char* text);
