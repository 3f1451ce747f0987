// Binding option widgets to the option tables by their builder ids: a widget whose id begins
// with "-" edits that option, one whose id begins with "." edits that option of the selected
// system. Every bound widget keeps its id as object data "cname".
#pragma once

#include <gtk/gtk.h>

#include "settings/level_file.h"

struct GuiState;

// Binds every option widget of one document and fills it from option_values. Widgets whose
// id begins with "." go into option_widgets instead; system_selected fills them.
void set_values(GtkBuilder* builder, GuiState* gui);
// The same for the objects of the list (a part of a document built later).
void set_values_of(GSList* objects, GuiState* gui);
// Whether the preferences' "showtooltips" is on.
bool tooltips_shown(GuiState* gui);

// What an option's widget edits, by its class: a toggle a boolean, a combo one of its rows, a
// spin button or scale a number, an entry any text; `unknown` for any other object.
ValueKind option_widget_kind(GObject* object);

// Fill one widget from option_values under its option's name for the selected system.
void set_toogle(GtkToggleButton* toggle, GuiState* gui);
void set_combo(GtkComboBox* combo, GuiState* gui);
void set_spin(GtkWidget* spin_or_scale, GuiState* gui);

// Fills one bound widget (entries too) with the value it shows now, recording nothing.
void fill_option_widget(GtkWidget* widget, GuiState* gui);

// The option a bound widget edits now, under the emulator's name for it (new string), or
// nullptr for a widget that is not bound or names no option now.
gchar* bound_option_name(GtkWidget* widget, GuiState* gui);

// Fills every widget of option_widgets for the selected system without marking anything
// changed; values the widgets adjust (clamping, format) are written back all the same.
void refill_system_widgets(GuiState* gui);

// Marks a bound widget whose option the installed emulator lacks: it and its caption go
// insensitive, and its tooltip says why before its own text. Unmarking gives back its own
// tooltip and the sensitivity its rules want. set_values and refill_system_widgets judge every
// bound widget by its option this way.
void mark_unknown_option(GtkWidget* widget, bool unknown, GuiState* gui);
bool is_unknown_option(GtkWidget* widget);

// Marks a bound widget whose option cannot be set where the pages edit now (an override file
// cannot set it): off like an unknown one, for as long as either holds. The caller says why in
// the widget's tooltip.
void mark_fixed_option(GtkWidget* widget, bool fixed);

// The notes an option widget's tooltip carries besides the document's own text.
enum class TooltipNote { unknown_option, override_file, level };
// Sets (or, with nullptr, removes) one note; the tooltip then reads the unknown-option note, the
// widget's own text, the override note and the level's note, in that order, those that are
// there.
void set_tooltip_note(GtkWidget* widget, TooltipNote kind, const char* note, GuiState* gui);

// Sensitivity as a rule of a dependent widget wants it. A marked widget stays insensitive and
// gets that sensitivity when it is unmarked.
void set_rule_sensitive(GtkWidget* widget, bool sensitive);

// The column-0 text of the combo's active row, or nullptr. New string.
gchar* combo_active_text(GtkComboBox* combo);

extern "C" {
// Change handlers of the bound widgets: store the value text and mark the option changed.
void toggle_changed(GtkToggleButton* toggle, GuiState* gui);
void combo_changed(GtkComboBox* combo, GuiState* gui);
void adj_changed(GtkWidget* spin_or_scale, GuiState* gui);
void entry_changed(GtkEntry* entry, GuiState* gui);
}
