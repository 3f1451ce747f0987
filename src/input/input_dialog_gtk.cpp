#include "input/input_dialog.h"

#include <cinttypes>
#include <cstring>
#include <memory>
#include <vector>

#include "input/bindings.h"
#include "input/capture.h"
#include "input/duplicates.h"
#include "input/joystick_id.h"
#include "input/scancode_names.h"
#include "launch/log.h"
#include "platform/joydev.h"
#include "settings/configuration.h"
#include "settings/known_options.h"
#include "settings/levels.h"
#include "settings/option_names.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

namespace {

const char kHotkeysTitle[] = "Назначение клавиш";
const char kControllerTitle[] = "Настройка контроллера - ";

GObject* system_object(GuiState* gui, const char* id) {
    return gtk_builder_get_object(gui->system_builder, id);
}

GtkNotebook* port_notebook(GuiState* gui) {
    return GTK_NOTEBOOK(system_object(gui, "notebook1"));
}

// Number of port tabs of a system, by its place in the systems list; 0 for a built-in pad.
int port_count(int system_type) {
    switch (system_type) {
    case 4:
        return 4;
    case 5:
    case 6:
        return 5;
    case 7:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        return 2;
    case 9:
        return 8;
    default:
        return 0;
    }
}

// Closes the devices' nodes; names and ids stay until the next opening.
void close_joysticks(GuiState* gui) {
    for (JoystickSlot& slot : gui->joysticks) {
        close_joystick_node(slot.fd);
        slot.fd = -1;
    }
}

// Opens the devices the emulator would open, in its order, and identifies them as it does.
void open_joysticks(GuiState* gui) {
    close_joysticks(gui);
    for (JoystickSlot& slot : gui->joysticks)
        clear_joystick_slot(&slot);
    std::vector<OpenedJoystick> opened =
        gui->joystick_source ? gui->joystick_source() : open_system_joysticks();
    std::vector<JoystickDescription> devices;
    for (OpenedJoystick& joystick : opened) {
        if (devices.size() < size_t(kJoystickSlots)) {
            gui->joysticks[devices.size()].fd = joystick.fd;
            devices.push_back(joystick.device);
        } else {
            close_joystick_node(joystick.fd);
        }
    }
    identify_joysticks(devices.data(), int(devices.size()), gui->joysticks);
}

void log_joysticks(GuiState* gui) {
    for (const JoystickSlot& slot : gui->joysticks) {
        if (!slot.name)
            continue;
        print_log("Обнаружен джостик: ", kFrontendLog, gui);
        print_log(slot.name, kFrontendLog, gui);
        g_autofree char* id =
            gui->emulator_series == EmulatorSeries::v1x
                ? g_strdup_printf(" - Уникальный ID: %s\n",
                                  new_style_id_text(slot.id_hi, slot.id_lo).c_str())
                : g_strdup_printf(" - Уникальный ID: %016" PRIx64 "\n", slot.unique_id);
        print_log(id, kFrontendLog, gui);
    }
}

// Which rows of a list the view offers, by row number: rows whose option the configuration
// lacks are left out, as the emulator would refuse them.
gboolean row_offered(GtkTreeModel* model, GtkTreeIter* iter, gpointer data) {
    const std::vector<bool>* offered = static_cast<std::vector<bool>*>(data);
    GtkTreePath* path = gtk_tree_model_get_path(model, iter);
    const size_t row = size_t(gtk_tree_path_get_indices(path)[0]);
    gtk_tree_path_free(path);
    return row >= offered->size() || (*offered)[row];
}

void free_offered(gpointer data) {
    std::unique_ptr<std::vector<bool>> offered(static_cast<std::vector<bool>*>(data));
}

const char kDuplicatesKey[] = "rovena-duplicate-bindings";
const char kDuplicateCellKey[] = "rovena-duplicate-cell";

// The other rows of each row of the list shown, by row number ("" for none).
const std::vector<std::string>* duplicates_of(GtkTreeView* view) {
    return static_cast<const std::vector<std::string>*>(
        g_object_get_data(G_OBJECT(view), kDuplicatesKey));
}

const std::string* row_partners(GtkTreeView* view, GtkTreeModel* model, GtkTreeIter* iter) {
    const std::vector<std::string>* partners = duplicates_of(view);
    if (partners == nullptr)
        return nullptr;
    GtkTreePath* path = gtk_tree_model_get_path(model, iter);
    const size_t row = size_t(gtk_tree_path_get_indices(path)[0]);
    gtk_tree_path_free(path);
    return row < partners->size() && !(*partners)[row].empty() ? &(*partners)[row] : nullptr;
}

void show_duplicate_icon(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model,
                         GtkTreeIter* iter, gpointer view) {
    g_object_set(cell, "visible", row_partners(GTK_TREE_VIEW(view), model, iter) != nullptr,
                 nullptr);
}

gboolean duplicate_tooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard,
                           GtkTooltip* tooltip, gpointer) {
    GtkTreeView* view = GTK_TREE_VIEW(widget);
    GtkTreeModel* model = nullptr;
    GtkTreePath* path = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_view_get_tooltip_context(view, &x, &y, keyboard, &model, &path, &iter))
        return FALSE;
    const std::string* partners = row_partners(view, model, &iter);
    if (partners != nullptr) {
        gtk_tooltip_set_text(tooltip, duplicate_warning(*partners).c_str());
        gtk_tree_view_set_tooltip_row(view, tooltip, path);
    }
    gtk_tree_path_free(path);
    return partners != nullptr;
}

void free_duplicates(gpointer data) {
    std::unique_ptr<std::vector<std::string>> partners(
        static_cast<std::vector<std::string>*>(data));
}

// The warning icon beside the binding, added to the binding column once.
void add_duplicate_cell(GuiState* gui, GtkTreeView* view) {
    GObject* column = system_object(gui, "inputcolumn_key");
    if (!GTK_IS_TREE_VIEW_COLUMN(column) || g_object_get_data(column, kDuplicateCellKey))
        return;
    GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
    g_object_set(icon, "stock-id", GTK_STOCK_DIALOG_WARNING, "stock-size", GTK_ICON_SIZE_MENU,
                 nullptr);
    gtk_tree_view_column_pack_end(GTK_TREE_VIEW_COLUMN(column), icon, FALSE);
    gtk_tree_view_column_set_cell_data_func(GTK_TREE_VIEW_COLUMN(column), icon, show_duplicate_icon,
                                            view, nullptr);
    g_object_set_data(column, kDuplicateCellKey, icon);
    gtk_widget_set_has_tooltip(GTK_WIDGET(view), TRUE);
    g_signal_connect(view, "query-tooltip", G_CALLBACK(duplicate_tooltip), nullptr);
}

} // namespace

void mark_duplicate_bindings(GuiState* gui) {
    GtkTreeView* view = GTK_TREE_VIEW(system_object(gui, "treeview_input"));
    if (view == nullptr)
        return;
    add_duplicate_cell(gui, view);
    std::vector<std::string> bindings, labels;
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    for (bool more = model != nullptr && gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* label = nullptr;
        g_autofree char* tail = nullptr;
        gtk_tree_model_get(model, &iter, 0, &label, 1, &tail, -1);
        g_autofree char* name =
            input_option_name(gui->hotkeys_mode != 0, gui->system_id, gui->input_port, tail);
        const char* text = nullptr;
        bindings.push_back(find_stored_value(option_record(gui), name, &text) && text ? text : "");
        labels.push_back(label ? label : "");
    }
    auto partners =
        std::make_unique<std::vector<std::string>>(duplicate_partners(bindings, labels));
    // The view owns them from here on, and frees them with free_duplicates.
    g_object_set_data_full(G_OBJECT(view), kDuplicatesKey, partners.release(), free_duplicates);
    gtk_widget_queue_draw(GTK_WIDGET(view));
}

std::string duplicate_tooltip_of_row(GuiState* gui, int row) {
    GtkTreeView* view = GTK_TREE_VIEW(system_object(gui, "treeview_input"));
    const std::vector<std::string>* partners = view ? duplicates_of(view) : nullptr;
    if (partners == nullptr || row < 0 || size_t(row) >= partners->size() ||
        (*partners)[size_t(row)].empty())
        return "";
    return duplicate_warning((*partners)[size_t(row)]);
}

void set_ports(int count, GtkNotebook* notebook, GuiState* gui) {
    replace_string(gui->input_port, g_strdup("port1."));
    gtk_notebook_set_show_tabs(notebook, TRUE);
    const int pages = gtk_notebook_get_n_pages(notebook);
    for (int i = 0; i < pages; i++) {
        GtkWidget* page = gtk_notebook_get_nth_page(notebook, i);
        if (i < count)
            gtk_widget_show(page);
        else
            gtk_widget_hide(page);
    }
}

void set_builtin(GtkNotebook* notebook, GuiState* gui) {
    replace_string(gui->input_port, g_strdup("builtin."));
    gtk_notebook_set_show_tabs(notebook, FALSE);
}

void switch_page(GtkNotebook*, gpointer, guint page_num, GuiState* gui) {
    // Command keys have no ports, and a built-in pad keeps "builtin." whatever page is left.
    if (gui->hotkeys_mode || port_count(gui->system_type) == 0)
        return;
    replace_string(gui->input_port, g_strdup_printf("port%i.", int(page_num) + 1));
    // While the dialog opens, its last step reads the rows with the devices found now.
    if (!gtk_widget_get_visible(gui->input_dialog))
        return;
    // The ports share one list, so the view would keep an editor open on a row that now shows
    // another port: a capture waiting there ends with the port it was started for.
    if (gui->input_editable) {
        gtk_cell_editable_editing_done(gui->input_editable);
        gtk_cell_editable_remove_widget(gui->input_editable);
    }
    read_input(gui);
}

void read_input(GuiState* gui) {
    GObject* store = nullptr;
    if (gui->hotkeys_mode)
        store = gtk_builder_get_object(gui->main_builder, "keys");
    else if (gui->system_id && gui->system_id[0] == '-')
        store = system_object(gui, system_key(gui->system_id));
    if (!GTK_IS_LIST_STORE(store))
        return;
    GtkTreeModel* model = GTK_TREE_MODEL(store);
    auto offered = std::make_unique<std::vector<bool>>();

    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* tail = nullptr;
        gtk_tree_model_get(model, &iter, 1, &tail, -1);
        g_autofree char* name =
            input_option_name(gui->hotkeys_mode != 0, gui->system_id, gui->input_port, tail);
        const char* text = nullptr;
        // At a system's or a game's level the rows show that level's bindings.
        const bool present = level_edits(gui, name)
                                 ? (text = level_value(gui, name)) != nullptr
                                 : find_stored_value(option_record(gui), name, &text);
        // The same rule as for the settings widgets: what the emulator's configuration lacks.
        offered->push_back(emulator_knows(gui->emulator_options, name));
        if (!present)
            continue;
        if (text == nullptr || text[0] == '\0') {
            // Unbound: the ports share the list, so the row must not keep another port's key.
            gtk_list_store_set(GTK_LIST_STORE(store), &iter, 2, "", 3, "", -1);
            continue;
        }
        const bool hotkeys = gui->hotkeys_mode != 0;
        const BindingDisplay shown =
            gui->emulator_series == EmulatorSeries::v1x
                ? display_binding_1x(text, hotkeys, gui->joysticks, sdl_scancode_name)
                : display_binding(text, hotkeys, gui->joysticks);
        if (shown.change)
            gtk_list_store_set(GTK_LIST_STORE(store), &iter, 2, shown.key.c_str(), 3,
                               shown.device.c_str(), -1);
    }

    GtkTreeModel* filter = gtk_tree_model_filter_new(model, nullptr);
    // The filter owns the rows' marks from here on, and frees them with free_offered.
    gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(filter), row_offered,
                                           offered.release(), free_offered);
    gtk_tree_view_set_model(GTK_TREE_VIEW(system_object(gui, "treeview_input")), filter);
    g_object_unref(filter);
    mark_duplicate_bindings(gui);
}

void on_input_clicked(GtkButton* button, GuiState* gui) {
    if (gui->executing)
        return;
    // The command keys' button, not the controller's: told by its id, not by its caption.
    const char* id = gtk_buildable_get_name(GTK_BUILDABLE(button));
    gui->hotkeys_mode = (id != nullptr && strcmp(id, "keyinputbutton") == 0) ? 1 : 0;

    // Built the first time it opens.
    if (ui_object(gui, gui->system_builder, "inputdialog") == nullptr ||
        gui->input_dialog == nullptr)
        return;
    GtkLabel* header = GTK_LABEL(system_object(gui, "label108"));
    GtkWindow* dialog = GTK_WINDOW(gui->input_dialog);
    GtkNotebook* notebook = port_notebook(gui);
    if (gui->hotkeys_mode) {
        g_autofree char* markup = g_strconcat("<b>", kHotkeysTitle, "</b>", nullptr);
        gtk_label_set_markup(header, markup);
        gtk_window_set_title(dialog, kHotkeysTitle);
        gtk_widget_hide(GTK_WIDGET(notebook));
    } else {
        const char* system = gui->system_name ? gui->system_name : "";
        g_autofree char* markup = g_markup_printf_escaped("<b>%s%s</b>", kControllerTitle, system);
        gtk_label_set_markup(header, markup);
        g_autofree char* title = g_strconcat(kControllerTitle, system, nullptr);
        gtk_window_set_title(dialog, title);
        gtk_widget_show(GTK_WIDGET(notebook));
        const int ports = port_count(gui->system_type);
        if (ports > 0)
            set_ports(ports, notebook, gui);
        else
            set_builtin(notebook, gui);
        gtk_notebook_set_current_page(notebook, 0);
    }

    if (gui->cfg_stale) {
        clear_stored_values(option_record(gui));
        read_cfg(gui);
        gui->cfg_stale = 0;
    }

    open_joysticks(gui);
    log_joysticks(gui);

    read_input(gui);
    g_object_set(system_object(gui, "cellkey"), "editable", !gui->executing, nullptr);
    gtk_widget_show(gui->input_dialog);
    gtk_tree_view_columns_autosize(GTK_TREE_VIEW(system_object(gui, "treeview_input")));
    gtk_window_set_resizable(dialog, FALSE);
}

void close_channels(GuiState* gui) {
    // The capture thread waits on the devices' nodes; it has to be gone before they are.
    end_capture_thread(gui);
    // A capture that got no input leaves its editor open; the next opening starts afresh.
    if (gui->input_editable) {
        gtk_cell_editable_editing_done(gui->input_editable);
        gtk_cell_editable_remove_widget(gui->input_editable);
    }
    close_joysticks(gui);
    gtk_window_set_resizable(GTK_WINDOW(gui->input_dialog), TRUE);
}

gboolean close_input(GtkWidget* widget, GdkEvent*, GuiState* gui) {
    close_channels(gui);
    return gtk_widget_hide_on_delete(widget);
}

void cancel_input(GtkButton*, GuiState* gui) {
    close_channels(gui);
    gtk_widget_hide(gui->input_dialog);
}

void release_input(GuiState* gui) {
    if (gui->input_dialog && gtk_widget_get_visible(gui->input_dialog))
        cancel_input(nullptr, gui);
    close_joysticks(gui);
    for (JoystickSlot& slot : gui->joysticks)
        clear_joystick_slot(&slot);
    // The row and option of the last capture; no thread is left to use them.
    if (!capture_state.thread) {
        g_clear_object(&capture_state.model);
        g_clear_pointer(&capture_state.option_name, g_free);
    }
}
