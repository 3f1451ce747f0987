#include "shell/navigation.h"

#include <algorithm>
#include <string>

#include "launch/override_notes.h"
#include "library/identify_view.h"
#include "settings/binding.h"
#include "settings/firmware_marks.h"
#include "settings/levels.h"
#include "settings/option_names.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"
#include "shell/page_fit.h"
#include "shell/pieces.h"

namespace {

constexpr int kNesType = 4;
constexpr int kNtscPage = 4;

GtkWidget* main_widget(GuiState* gui, const char* id) {
    GObject* object = gtk_builder_get_object(gui->main_builder, id);
    return object != nullptr ? GTK_WIDGET(object) : nullptr;
}

// A system's pages are top-level objects of the system document: "-nes" and "nesinputbox".
GtkWidget* system_page(GuiState* gui, const std::string& id) {
    GObject* object = gtk_builder_get_object(gui->system_builder, id.c_str());
    return object != nullptr && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

std::string input_page_id(const char* system_id) {
    return std::string(system_key(system_id)) + "inputbox";
}

// The builder keeps its own reference on every page, so a removed page lives on to be
// inserted again.
void take_out(GtkWidget* page, GtkWidget* box) {
    if (page != nullptr && box != nullptr && gtk_widget_get_parent(page) == box)
        gtk_container_remove(GTK_CONTAINER(box), page);
}

const char kLeftScreenKey[] = "rovena-left-screen";
const char kLabelsFollowedKey[] = "rovena-labels-followed";

// A page out of its box is on no screen. Coming back to one, a GTK label reads its text again
// for that screen's settings and drops its layout, so every caption is measured again and the
// whole page laid out anew (each widget's new bounds told to an assistive technology). Back on
// the screen it left, the label keeps what it had; a label's first screen is GTK's to handle.
void label_screen_changed(GtkWidget* label, GdkScreen* previous, gpointer) {
    if (previous != nullptr) {
        g_object_set_data(G_OBJECT(label), kLeftScreenKey, previous);
        return;
    }
    if (gtk_widget_has_screen(label) &&
        g_object_get_data(G_OBJECT(label), kLeftScreenKey) == gtk_widget_get_screen(label))
        g_signal_stop_emission_by_name(label, "screen-changed");
}

void follow_labels(GtkWidget* widget, gpointer) {
    if (GTK_IS_LABEL(widget))
        g_signal_connect(widget, "screen-changed", G_CALLBACK(label_screen_changed), nullptr);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), follow_labels, nullptr);
}

void put_in(GtkWidget* page, GtkWidget* box) {
    if (page == nullptr || box == nullptr)
        return;
    // A page can only be in one box; a stray parent would make the add fail.
    if (GtkWidget* parent = gtk_widget_get_parent(page))
        gtk_container_remove(GTK_CONTAINER(parent), page);
    if (g_object_get_data(G_OBJECT(page), kLabelsFollowedKey) == nullptr) {
        g_object_set_data(G_OBJECT(page), kLabelsFollowedKey, GINT_TO_POINTER(1));
        follow_labels(page, nullptr);
    }
    gtk_container_add(GTK_CONTAINER(box), page);
}

// The system tabs scroll in a view of their own. A page asking another height than the one before
// would be laid out twice, at the old width and again when the vertical bar comes or goes, and
// an assistive technology is told of each widget's new bounds each time: the bar is set for the
// new page's height before the layout.
void set_scroll_bar_for(GtkWidget* tabs) {
    GtkWidget* view = tabs != nullptr ? gtk_widget_get_parent(tabs) : nullptr;
    GtkWidget* scrolled = view != nullptr ? gtk_widget_get_parent(view) : nullptr;
    if (view == nullptr || !GTK_IS_VIEWPORT(view) || scrolled == nullptr ||
        !GTK_IS_SCROLLED_WINDOW(scrolled) || !gtk_widget_get_mapped(scrolled))
        return;
    GtkAdjustment* down = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
    const double shown = down != nullptr ? gtk_adjustment_get_page_size(down) : 0;
    if (shown <= 0)
        return;
    GtkRequisition asked;
    gtk_widget_size_request(tabs, &asked);
    // What the view will make of it, and what the scrolled window judges the bar by.
    const double upper = std::max<double>(asked.height, shown);
    if ((gtk_adjustment_get_upper(down) > shown) == (upper > shown))
        return;
    const double value = std::min(gtk_adjustment_get_value(down), upper - shown);
    gtk_adjustment_configure(down, value, 0, upper, gtk_adjustment_get_step_increment(down),
                             gtk_adjustment_get_page_increment(down), shown);
}

} // namespace

void global_selected(GtkTreeSelection* selection, GuiState* gui) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    int page = 0;
    gtk_tree_model_get(model, &iter, 1, &page, -1);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(gui->global_notebook), page);
    build_shown_pieces(gui);
}

void system_selected(GtkTreeSelection* selection, GuiState* gui) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    GtkWidget* embox = main_widget(gui, "embox");
    GtkWidget* inputbox = main_widget(gui, "inputbox");

    if (gui->system_id != nullptr) {
        take_out(system_page(gui, input_page_id(gui->system_id)), inputbox);
        take_out(system_page(gui, gui->system_id), embox);
        replace_string(gui->system_id, nullptr);
    }

    replace_string(gui->system_name, nullptr);
    int type = -1;
    gtk_tree_model_get(model, &iter, 0, &gui->system_name, 1, &gui->system_id, 2, &type, -1);
    gui->system_type = type;
    if (gui->system_id == nullptr)
        return;

    refill_system_widgets(gui);

    // The selected system's pages are always in place, shown or not.
    build_piece(gui, gui->system_id + 1);
    GtkWidget* page = system_page(gui, gui->system_id);
    put_in(page, embox);
    // The emulator's files may have changed since the page was last shown.
    judge_system_notes(gui);
    GtkWidget* input_page = system_page(gui, input_page_id(gui->system_id));
    put_in(input_page, inputbox);
    if (input_page != nullptr && inputbox != nullptr)
        gtk_box_set_child_packing(GTK_BOX(inputbox), input_page, FALSE, FALSE, 0, GTK_PACK_START);
    // Long captions wrap; while the tab waits to be shown, its first showing fits them.
    if (!waits_for_its_tab(gui, embox))
        for (GtkWidget* placed : {page, input_page})
            if (placed != nullptr)
                fit_captions_within(placed);
    // The pages are in place: a system's or a game's level fills and marks them.
    update_level_choice(gui);

    GtkNotebook* notebook = GTK_NOTEBOOK(gui->system_notebook);
    gtk_notebook_set_current_page(notebook, 0);
    if (GtkWidget* ntsc = gtk_notebook_get_nth_page(notebook, kNtscPage)) {
        if (gui->system_type == kNesType)
            gtk_widget_show(ntsc);
        else
            gtk_widget_hide(ntsc);
    }
    set_scroll_bar_for(gui->system_notebook);
}

void game_selected(GtkTreeSelection* selection, GuiState* gui) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    replace_string(gui->rom_name, nullptr);
    replace_string(gui->rom_path, nullptr);
    gtk_tree_model_get(model, &iter, 0, &gui->rom_name, 1, &gui->rom_path, -1);
    show_selected_game(gui);
    update_level_choice(gui);
    // The per-game override file is the selected game's.
    judge_system_notes(gui);
}

void judge_system_notes(GuiState* gui) {
    if (gui->system_id != nullptr)
        check_page_overrides(gui, system_page(gui, gui->system_id));
    check_firmware_marks(gui);
}

namespace {

void judge_notes_again(GtkWidget*, GuiState* gui) {
    judge_system_notes(gui);
}

void page_switched(GtkNotebook*, gpointer, guint, GuiState* gui) {
    judge_system_notes(gui);
}

const char kLaterContentKey[] = "rovena-content-shown-later";

GtkNotebook* main_tabs(GuiState* gui) {
    GtkWidget* tabs = main_widget(gui, "notebook1");
    return tabs != nullptr && GTK_IS_NOTEBOOK(tabs) ? GTK_NOTEBOOK(tabs) : nullptr;
}

void show_tab_content(GuiState* gui) {
    GtkNotebook* tabs = main_tabs(gui);
    if (tabs == nullptr)
        return;
    GtkWidget* page = gtk_notebook_get_nth_page(tabs, gtk_notebook_get_current_page(tabs));
    if (page == nullptr)
        return;
    auto* content = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(page), kLaterContentKey));
    if (content == nullptr)
        return;
    g_object_set_data(G_OBJECT(page), kLaterContentKey, nullptr);
    // Long captions wrap, so no page needs to be wider than the window.
    fit_captions_within(content);
    gtk_widget_show(content);
}

void tab_switched(GtkNotebook*, gpointer, guint, GuiState* gui) {
    show_tab_content(gui);
    build_shown_pieces(gui);
}

} // namespace

void judge_notes_on_entry(GtkWidget* entry, GuiState* gui) {
    // After the binding's own handler, so that the option holds the new folder.
    g_signal_connect_after(entry, "changed", G_CALLBACK(judge_notes_again), gui);
}

void judge_notes_on_changes(GuiState* gui) {
    // The folder entries are connected when their section is built (judge_notes_on_entry).
    if (GtkWidget* notebook = main_widget(gui, "notebook1"))
        g_signal_connect_after(notebook, "switch-page", G_CALLBACK(page_switched), gui);
}

void hide_unshown_tabs(GuiState* gui) {
    GtkNotebook* tabs = main_tabs(gui);
    if (tabs == nullptr)
        return;
    const int shown = gtk_notebook_get_current_page(tabs);
    for (int i = 0; i < gtk_notebook_get_n_pages(tabs); ++i) {
        GtkWidget* page = gtk_notebook_get_nth_page(tabs, i);
        // Only a tab framed for it: its one child is the content.
        const char* id = gtk_buildable_get_name(GTK_BUILDABLE(page));
        if (id == nullptr || !g_str_has_prefix(id, "page_") || !GTK_IS_CONTAINER(page))
            continue;
        GList* children = gtk_container_get_children(GTK_CONTAINER(page));
        GtkWidget* content = children != nullptr ? GTK_WIDGET(children->data) : nullptr;
        g_list_free(children);
        if (content == nullptr)
            continue;
        g_object_set_data(G_OBJECT(page), kLaterContentKey, content);
        if (i != shown)
            gtk_widget_hide(content);
    }
    show_tab_content(gui);
}

bool waits_for_its_tab(GuiState* gui, GtkWidget* widget) {
    GtkNotebook* tabs = main_tabs(gui);
    if (tabs == nullptr || widget == nullptr)
        return false;
    for (int i = 0; i < gtk_notebook_get_n_pages(tabs); ++i) {
        GtkWidget* page = gtk_notebook_get_nth_page(tabs, i);
        if (gtk_widget_is_ancestor(widget, page))
            return g_object_get_data(G_OBJECT(page), kLaterContentKey) != nullptr;
    }
    return false;
}

void follow_shown_pages(GuiState* gui) {
    // Before the other handlers of the switch: what they judge must be built first.
    for (GtkWidget* notebook : {main_widget(gui, "notebook1"), gui->system_notebook})
        if (notebook != nullptr)
            g_signal_connect_after(notebook, "switch-page", G_CALLBACK(tab_switched), gui);
}

void select_rows(GuiState* gui) {
    GtkTreeIter iter;
    GtkTreeView* systems = GTK_TREE_VIEW(gui->system_view);
    GtkTreeModel* model = gtk_tree_view_get_model(systems);
    if (model != nullptr && gtk_tree_model_get_iter_first(model, &iter))
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(systems), &iter);
    if (gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(systems)) > 0)
        gtk_widget_show(gui->system_notebook);
    else
        gtk_widget_hide(gui->system_notebook);

    GtkTreeView* globals = GTK_TREE_VIEW(gui->global_view);
    model = gtk_tree_view_get_model(globals);
    if (model != nullptr && gtk_tree_model_get_iter_first(model, &iter))
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(globals), &iter);

    if (GtkWidget* games_page = main_widget(gui, "vbox2")) {
        // Tab goes from the folder row to what holds the list (the list, or the pane with it
        // and the details).
        GtkWidget* holder = gui->game_view;
        while (gtk_widget_get_parent(holder) != nullptr &&
               gtk_widget_get_parent(holder) != games_page)
            holder = gtk_widget_get_parent(holder);
        if (gtk_widget_get_parent(holder) != games_page)
            holder = gui->game_view;
        GList* chain = g_list_append(nullptr, holder);
        gtk_container_set_focus_chain(GTK_CONTAINER(games_page), chain);
        g_list_free(chain);
    }
}
