// The search entry above the game list: the rows it leaves, and its keys.
#include <gdk/gdkkeysyms.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/game_model.h"
#include "library/identify_view.h"
#include "library/library.h"
#include "library/search_text.h"
#include "library/search_view.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

// The folded file names of the listed rows, made once per list at the first search, and the
// text searched for.
struct GameSearch {
    std::string needle;
    std::string names;          // every row's folded name, each ended by a NUL
    std::vector<size_t> starts; // where each row's is in `names`, by row index
    bool built = false;
    guint fold_source = 0;
};

namespace {

GameSearch* game_search(GuiState* gui) {
    if (!gui->game_search)
        gui->game_search.reset(new GameSearch);
    return gui->game_search.get();
}

GtkEntry* search_entry(GuiState* gui) {
    GObject* entry = gui->main_builder != nullptr
                         ? gtk_builder_get_object(gui->main_builder, "gamesearch")
                         : nullptr;
    return GTK_IS_ENTRY(entry) ? GTK_ENTRY(entry) : nullptr;
}

// Folds the names of the rows not folded yet, until `deadline` (µs of the monotonic clock; 0
// for no limit). True once every row's name is folded.
bool fold_names(GameSearch* search, const std::vector<GameRow>& rows, gint64 deadline) {
    if (search->starts.empty()) {
        size_t total = 0;
        for (const GameRow& row : rows)
            total += row.name_length + 1;
        search->names.reserve(total + total / 8);
        search->starts.reserve(rows.size());
    }
    std::string lower;
    for (size_t r = search->starts.size(); r < rows.size(); ++r) {
        if (deadline != 0 && r % 1024 == 0 && g_get_monotonic_time() >= deadline)
            return false;
        const GameRow& row = rows[r];
        search->starts.push_back(search->names.size());
        // ASCII names, most of them, are folded here; the others by the Unicode tables.
        lower.assign(row.entry, row.name_length);
        bool ascii = true;
        for (char& c : lower) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
            if (c >= 'A' && c <= 'Z')
                c = char(c + ('a' - 'A'));
        }
        if (ascii) {
            search->names.append(lower);
        } else {
            g_autofree gchar* folded = search_fold(row.entry, gssize(row.name_length));
            search->names.append(folded);
        }
        search->names += '\0';
    }
    search->built = true;
    return true;
}

void forget_names(GameSearch* search) {
    search->names.clear();
    search->starts.clear();
    search->built = false;
}

// The names are folded while the window has nothing else to do, so that the first letter typed
// does not wait for a hundred thousand of them.
gboolean fold_slice(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    GameSearch* search = gui->game_search.get();
    // The view's slices come first, then one slice of any other work a turn.
    if (!take_slice_turn(gui, SliceWork::fold))
        return G_SOURCE_CONTINUE;
    if (gui->game_store == nullptr ||
        !fold_names(search, game_model_rows(gui->game_store), g_get_monotonic_time() + 8000))
        return G_SOURCE_CONTINUE;
    search->fold_source = 0;
    return G_SOURCE_REMOVE;
}

// The focus goes to the search entry, as Ctrl+F does in every program.
gboolean focus_search(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    if (GtkEntry* entry = search_entry(gui)) {
        gtk_widget_grab_focus(GTK_WIDGET(entry));
        return TRUE;
    }
    return FALSE;
}

// The names are folded once the user is about to search: when the entry takes the focus.
void fold_names_soon(GuiState* gui) {
    GameSearch* search = game_search(gui);
    if (!search->built && search->fold_source == 0 && gui->game_store != nullptr &&
        !game_model_rows(gui->game_store).empty())
        search->fold_source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, fold_slice, gui, nullptr);
}

gboolean entry_focused(GtkWidget*, GdkEvent*, gpointer data) {
    fold_names_soon(static_cast<GuiState*>(data));
    return FALSE;
}

} // namespace

void setup_game_search(GuiState* gui) {
    GtkAccelGroup* keys = gtk_accel_group_new();
    gtk_accel_group_connect(keys, GDK_KEY_f, GDK_CONTROL_MASK, GtkAccelFlags(0),
                            g_cclosure_new(G_CALLBACK(focus_search), gui, nullptr));
    gtk_window_add_accel_group(GTK_WINDOW(gui->main_window), keys);
    g_object_unref(keys);
    if (GtkEntry* entry = search_entry(gui))
        g_signal_connect(entry, "focus-in-event", G_CALLBACK(entry_focused), gui);
}

void GameSearchDeleter::operator()(GameSearch* search) const {
    if (search->fold_source != 0)
        g_source_remove(search->fold_source);
    delete search;
}

void release_game_search(GuiState* gui) {
    gui->game_search.reset();
}

void game_search_rows_replaced(GuiState* gui) {
    GameSearch* search = game_search(gui);
    forget_names(search);
    if (search->fold_source != 0)
        g_source_remove(search->fold_source);
    search->fold_source = 0;
    GtkEntry* entry = search_entry(gui);
    if (entry != nullptr && gtk_widget_has_focus(GTK_WIDGET(entry)))
        fold_names_soon(gui);
}

std::function<bool(const GameRow&)> game_search_filter(GuiState* gui) {
    GameSearch* search = game_search(gui);
    GtkEntry* entry = search_entry(gui);
    g_autofree gchar* needle = search_fold(entry != nullptr ? gtk_entry_get_text(entry) : "");
    search->needle = needle;
    if (search->needle.empty() || gui->game_store == nullptr)
        return {};
    const std::vector<GameRow>& rows = game_model_rows(gui->game_store);
    if (!search->built)
        fold_names(search, rows, 0);
    const GameRow* first = rows.data();
    return [gui, search, first](const GameRow& row) {
        // The model asks about the rows of its own array, in place.
        size_t index = size_t(&row - first);
        const char* needle = search->needle.c_str();
        if (strstr(search->names.data() + search->starts[index], needle) != nullptr)
            return true;
        if (!any_game_identified(gui))
            return false;
        const char* game = game_identity_folded(gui, index);
        return game[0] != '\0' && strstr(game, needle) != nullptr;
    };
}

void search_changed(GtkEditable*, GuiState* gui) {
    apply_game_search(gui);
}

gboolean search_key_press(GtkWidget* entry, GdkEventKey* event, GuiState*) {
    if (event->keyval != GDK_KEY_Escape || gtk_entry_get_text(GTK_ENTRY(entry))[0] == '\0')
        return FALSE;
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    return TRUE;
}

void search_icon_press(GtkEntry* entry, GtkEntryIconPosition position, GdkEvent*, GuiState*) {
    if (position == GTK_ENTRY_ICON_SECONDARY)
        gtk_entry_set_text(entry, "");
    else
        gtk_widget_grab_focus(GTK_WIDGET(entry));
}
