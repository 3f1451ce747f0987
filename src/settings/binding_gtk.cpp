#include "settings/binding.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "settings/known_options.h"
#include "settings/levels.h"
#include "settings/option_names.h"
#include "settings/option_record.h"
#include "settings/value_text.h"
#include "shell/gui_state.h"

namespace {

const char kCname[] = "cname";

// The front-end's own widgets among the documents' option-like widgets.
const char* const kOwnWidgets[] = {"showlog",   "showtooltips", "connect", "remembersize",
                                   "rbnothing", "rbminimize",   "rbhide"};

const char* widget_cname(gpointer widget) {
    return static_cast<const char*>(g_object_get_data(G_OBJECT(widget), kCname));
}

// The option a widget edits now, for the selected system, under the name the installed
// emulator has for it. New string or nullptr.
gchar* widget_option_name(gpointer widget, GuiState* gui) {
    g_autofree gchar* name = full_option_name(widget_cname(widget), gui->system_id);
    return emulator_option_name(gui->emulator_options, name);
}

// A widget that is off (its option unknown to the emulator, or not settable at the shown
// level) keeps these: why it is off, the mark, the sensitivity its rules want meanwhile, and
// its own tooltip.
const char kUnknownFlag[] = "rovena-unknown-option";
const char kFixedFlag[] = "rovena-fixed-option";
const char kOffMark[] = "rovena-off";
const char kWantedSensitive[] = "rovena-wanted-sensitive";
const char kOwnTooltip[] = "rovena-own-tooltip";
// The notes a widget's tooltip can carry besides its own text, by kind.
const char* const kNoteKeys[] = {"rovena-note-unknown", "rovena-note-override",
                                 "rovena-note-level"};

const char kUnknownTooltip[] = "Эта версия Mednafen не знает этой настройки: она отключена и "
                               "не передаётся эмулятору.";

bool is_marked(GtkWidget* widget) {
    return g_object_get_data(G_OBJECT(widget), kOffMark) != nullptr;
}

bool has_flag(GtkWidget* widget, const char* flag) {
    return g_object_get_data(G_OBJECT(widget), flag) != nullptr;
}

void mark_one(GtkWidget* widget, bool unknown) {
    if (unknown == is_marked(widget))
        return;
    if (unknown) {
        g_object_set_data(G_OBJECT(widget), kWantedSensitive,
                          GINT_TO_POINTER(gtk_widget_get_sensitive(widget) ? 1 : 0));
        g_object_set_data(G_OBJECT(widget), kOffMark, GINT_TO_POINTER(1));
        gtk_widget_set_sensitive(widget, FALSE);
    } else {
        g_object_set_data(G_OBJECT(widget), kOffMark, nullptr);
        gtk_widget_set_sensitive(widget,
                                 g_object_get_data(G_OBJECT(widget), kWantedSensitive) != nullptr);
    }
}

// Judges a bound widget by the option it edits now.
void judge_widget(GtkWidget* widget, GuiState* gui) {
    g_autofree gchar* name = widget_option_name(widget, gui);
    mark_unknown_option(widget, name != nullptr && !emulator_knows(gui->emulator_options, name),
                        gui);
}

// The objects of the front-end's own that look like option widgets, looked up once per
// document.
std::vector<GObject*> own_widgets(GuiState* gui) {
    std::vector<GObject*> own = {G_OBJECT(gui->folder_combo), G_OBJECT(gui->host_combo)};
    for (const char* id : kOwnWidgets)
        if (GObject* object = gtk_builder_get_object(gui->main_builder, id))
            own.push_back(object);
    return own;
}

// Stores a changed widget's value under the option it edits now; unless values are being
// loaded into the widgets, that is a change of this session.
void store_widget_value(GtkWidget* widget, const char* value, GuiState* gui) {
    g_autofree gchar* name = widget_option_name(widget, gui);
    if (name == nullptr)
        return;
    // At a system's or a game's level the value belongs to that level's file, never to the
    // record, which keeps what the command line passes.
    if (level_edits(gui, name)) {
        if (gui->loading_values == 0)
            store_level_change(widget, name, value, gui);
        return;
    }
    if (gui->loading_values == 0)
        record_option_change(option_record(gui), name, value, OptionOrigin::changed_now);
    else
        store_option_value(option_record(gui), name, value);
}

void fill_widget(GtkWidget* widget, GuiState* gui) {
    if (GTK_IS_TOGGLE_BUTTON(widget))
        set_toogle(GTK_TOGGLE_BUTTON(widget), gui);
    else if (GTK_IS_COMBO_BOX(widget))
        set_combo(GTK_COMBO_BOX(widget), gui);
    else
        set_spin(widget, gui);
}

// The value a widget shows for an option: the record's, or the shown level's.
const char* shown_value(const char* full_name, GuiState* gui) {
    return level_value(gui, full_name);
}

void show_entry_text(GtkEntry* entry, const char* value) {
    // The configuration is bytes; an entry only takes UTF-8. The stored text stays as it is
    // until the user edits the entry.
    if (value == nullptr || g_utf8_validate(value, -1, nullptr)) {
        gtk_entry_set_text(entry, value != nullptr ? value : "");
    } else {
        g_autofree gchar* shown = g_utf8_make_valid(value, -1);
        gtk_entry_set_text(entry, shown);
    }
}

void bind_entry(GtkEntry* entry, const char* id, GuiState* gui) {
    const char* value = stored_value(option_record(gui), id);
    if (value != nullptr)
        show_entry_text(entry, value);
    g_signal_connect(entry, "changed", G_CALLBACK(entry_changed), gui);
}

} // namespace

bool tooltips_shown(GuiState* gui) {
    GObject* toggle = gui->settings_builder != nullptr
                          ? gtk_builder_get_object(gui->settings_builder, "showtooltips")
                          : nullptr;
    return toggle == nullptr || !GTK_IS_TOGGLE_BUTTON(toggle) ||
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
}

ValueKind option_widget_kind(GObject* object) {
    if (GTK_IS_TOGGLE_BUTTON(object))
        return ValueKind::boolean;
    if (GTK_IS_COMBO_BOX(object))
        return ValueKind::choice;
    // A spin button is an entry too, and one with no decimals may still edit a real setting:
    // it is taken as a number first.
    if (GTK_IS_SPIN_BUTTON(object) || GTK_IS_SCALE(object))
        return ValueKind::real;
    if (GTK_IS_ENTRY(object))
        return ValueKind::text;
    return ValueKind::unknown;
}

void set_values(GtkBuilder* builder, GuiState* gui) {
    GSList* objects = gtk_builder_get_objects(builder);
    set_values_of(objects, gui);
    g_slist_free(objects);
}

void set_values_of(GSList* objects, GuiState* gui) {
    const std::vector<GObject*> own = own_widgets(gui);
    for (GSList* l = objects; l != nullptr; l = l->next) {
        GObject* object = G_OBJECT(l->data);
        ValueKind kind = option_widget_kind(object);
        if (kind == ValueKind::unknown || std::find(own.begin(), own.end(), object) != own.end())
            continue;
        const char* id = gtk_buildable_get_name(GTK_BUILDABLE(object));
        // Only "-" and "." ids name options; any other id is a widget of the front-end's own.
        if (id == nullptr || (id[0] != '-' && id[0] != '.'))
            continue;
        g_object_set_data(object, kCname, const_cast<char*>(id));
        GtkWidget* widget = GTK_WIDGET(object);
        connect_level_menu(widget, gui);
        switch (kind) {
        case ValueKind::boolean:
        case ValueKind::choice:
        case ValueKind::integer:
        case ValueKind::real:
            // Filled before the handler is connected, so the start-up fill records nothing.
            if (id[0] == '-') {
                fill_widget(widget, gui);
                judge_widget(widget, gui);
            } else
                gui->option_widgets = g_slist_prepend(gui->option_widgets, widget);
            if (kind == ValueKind::boolean)
                g_signal_connect(object, "toggled", G_CALLBACK(toggle_changed), gui);
            else if (kind == ValueKind::choice)
                g_signal_connect(object, "changed", G_CALLBACK(combo_changed), gui);
            else
                g_signal_connect(object, "value-changed", G_CALLBACK(adj_changed), gui);
            break;
        case ValueKind::text:
            bind_entry(GTK_ENTRY(object), id, gui);
            judge_widget(widget, gui);
            break;
        case ValueKind::unknown:
            break;
        }
    }
}

void set_toogle(GtkToggleButton* toggle, GuiState* gui) {
    g_autofree gchar* name = widget_option_name(toggle, gui);
    if (name == nullptr)
        return;
    gtk_toggle_button_set_active(toggle, toggle_active(shown_value(name, gui)));
}

void set_combo(GtkComboBox* combo, GuiState* gui) {
    g_autofree gchar* name = widget_option_name(combo, gui);
    if (name == nullptr)
        return;
    const char* value = shown_value(name, gui);
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    // An absent value, or one that no row shows, leaves the row as it is.
    if (value == nullptr || model == nullptr || gtk_tree_model_get_n_columns(model) < 1 ||
        !g_type_is_a(gtk_tree_model_get_column_type(model, 0), G_TYPE_STRING))
        return;
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        if (text != nullptr && strcmp(text, value) == 0) {
            gtk_combo_box_set_active_iter(combo, &iter);
            return;
        }
    }
}

void set_spin(GtkWidget* spin_or_scale, GuiState* gui) {
    g_autofree gchar* name = widget_option_name(spin_or_scale, gui);
    if (name == nullptr ||
        g_object_class_find_property(G_OBJECT_GET_CLASS(spin_or_scale), "adjustment") == nullptr)
        return;
    GtkAdjustment* adjustment = nullptr;
    g_object_get(spin_or_scale, "adjustment", &adjustment, nullptr);
    if (adjustment == nullptr)
        return;
    // The adjustment keeps the value within its range.
    gtk_adjustment_set_value(adjustment, number_from_value_text(shown_value(name, gui)));
    g_object_unref(adjustment);
}

void fill_option_widget(GtkWidget* widget, GuiState* gui) {
    const bool loading = gui->loading_values != 0;
    gui->loading_values = 1;
    if (GTK_IS_ENTRY(widget) && !GTK_IS_SPIN_BUTTON(widget)) {
        g_autofree gchar* name = widget_option_name(widget, gui);
        if (name != nullptr)
            show_entry_text(GTK_ENTRY(widget), shown_value(name, gui));
    } else {
        fill_widget(widget, gui);
    }
    gui->loading_values = loading ? 1 : 0;
}

gchar* bound_option_name(GtkWidget* widget, GuiState* gui) {
    return widget_cname(widget) != nullptr ? widget_option_name(widget, gui) : nullptr;
}

void refill_system_widgets(GuiState* gui) {
    gui->loading_values = 1;
    for (GSList* l = gui->option_widgets; l != nullptr; l = l->next) {
        judge_widget(GTK_WIDGET(l->data), gui);
        fill_widget(GTK_WIDGET(l->data), gui);
    }
    gui->loading_values = 0;
}

namespace {

// Turns a widget and its caption off while any reason holds, and back on when none does.
void apply_off(GtkWidget* widget) {
    const bool off = has_flag(widget, kUnknownFlag) || has_flag(widget, kFixedFlag);
    if (off == is_marked(widget))
        return;
    mark_one(widget, off);
    // Its caption goes grey with it.
    GList* labels = gtk_widget_list_mnemonic_labels(widget);
    for (GList* l = labels; l != nullptr; l = l->next)
        mark_one(GTK_WIDGET(l->data), off);
    g_list_free(labels);
}

} // namespace

void mark_unknown_option(GtkWidget* widget, bool unknown, GuiState* gui) {
    if (unknown == has_flag(widget, kUnknownFlag))
        return;
    set_tooltip_note(widget, TooltipNote::unknown_option, unknown ? kUnknownTooltip : nullptr, gui);
    g_object_set_data(G_OBJECT(widget), kUnknownFlag, unknown ? GINT_TO_POINTER(1) : nullptr);
    apply_off(widget);
}

void mark_fixed_option(GtkWidget* widget, bool fixed) {
    if (fixed == has_flag(widget, kFixedFlag))
        return;
    g_object_set_data(G_OBJECT(widget), kFixedFlag, fixed ? GINT_TO_POINTER(1) : nullptr);
    apply_off(widget);
}

void set_tooltip_note(GtkWidget* widget, TooltipNote kind, const char* note, GuiState* gui) {
    GObject* object = G_OBJECT(widget);
    // The document's own text is kept once, before the first note changes the tooltip.
    if (g_object_get_data(object, kOwnTooltip) == nullptr) {
        gchar* own = gtk_widget_get_tooltip_text(widget);
        g_object_set_data_full(object, kOwnTooltip, own != nullptr ? own : g_strdup(""), g_free);
    }
    g_object_set_data_full(object, kNoteKeys[int(kind)], note != nullptr ? g_strdup(note) : nullptr,
                           g_free);
    // Why the widget is off comes first, its own text next, then where the emulator looks.
    std::string text;
    for (const char* part : {static_cast<const char*>(g_object_get_data(object, kNoteKeys[0])),
                             static_cast<const char*>(g_object_get_data(object, kOwnTooltip)),
                             static_cast<const char*>(g_object_get_data(object, kNoteKeys[1])),
                             static_cast<const char*>(g_object_get_data(object, kNoteKeys[2]))}) {
        if (part == nullptr || *part == '\0')
            continue;
        if (!text.empty())
            text += "\n\n";
        text += part;
    }
    // Every page switch recomposes the notes of its widgets, mostly to the same text: setting
    // it again would tell an assistive technology of a changed description each time.
    g_autofree gchar* current = gtk_widget_get_tooltip_text(widget);
    if (g_strcmp0(current, text.empty() ? nullptr : text.c_str()) == 0)
        return;
    gtk_widget_set_tooltip_text(widget, text.empty() ? nullptr : text.c_str());
    // Setting a text turns the tooltip on; the preferences' switch decides.
    if (!text.empty())
        gtk_widget_set_has_tooltip(widget, tooltips_shown(gui));
}

bool is_unknown_option(GtkWidget* widget) {
    return has_flag(widget, kUnknownFlag);
}

void set_rule_sensitive(GtkWidget* widget, bool sensitive) {
    if (is_marked(widget))
        g_object_set_data(G_OBJECT(widget), kWantedSensitive, GINT_TO_POINTER(sensitive ? 1 : 0));
    else
        gtk_widget_set_sensitive(widget, sensitive ? TRUE : FALSE);
}

void toggle_changed(GtkToggleButton* toggle, GuiState* gui) {
    store_widget_value(GTK_WIDGET(toggle), toggle_value_text(gtk_toggle_button_get_active(toggle)),
                       gui);
}

gchar* combo_active_text(GtkComboBox* combo) {
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    GtkTreeIter iter;
    gchar* text = nullptr;
    if (model != nullptr && gtk_combo_box_get_active_iter(combo, &iter) &&
        g_type_is_a(gtk_tree_model_get_column_type(model, 0), G_TYPE_STRING))
        gtk_tree_model_get(model, &iter, 0, &text, -1);
    return text;
}

void combo_changed(GtkComboBox* combo, GuiState* gui) {
    g_autofree gchar* text = combo_active_text(combo);
    store_widget_value(GTK_WIDGET(combo), text, gui);
}

void adj_changed(GtkWidget* spin_or_scale, GuiState* gui) {
    double value = 0;
    int digits = 0;
    if (GTK_IS_SPIN_BUTTON(spin_or_scale)) {
        value = gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin_or_scale));
        digits = int(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(spin_or_scale)));
    } else if (GTK_IS_RANGE(spin_or_scale)) {
        value = gtk_range_get_value(GTK_RANGE(spin_or_scale));
        if (GTK_IS_SCALE(spin_or_scale))
            digits = gtk_scale_get_digits(GTK_SCALE(spin_or_scale));
    }
    g_autofree gchar* text = number_value_text(value, digits);
    store_widget_value(spin_or_scale, text, gui);
}

void entry_changed(GtkEntry* entry, GuiState* gui) {
    store_widget_value(GTK_WIDGET(entry), gtk_entry_get_text(entry), gui);
}
