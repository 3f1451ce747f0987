// Handlers named in the interface documents that make widgets follow other
// widgets, and that fill path and colour entries from choosers and colour
// buttons. Each document signal names the target in its "object" attribute and
// is not swapped: the emitting widget comes first, the target last.
#pragma once

#include <gtk/gtk.h>

extern "C" {

// Target sensitive only while row 0 of the combo is active.
void cbvideodrv_changed_cb(GtkComboBox* combo, GtkWidget* target);
// Target sensitive unless row 0 is active (no active row counts as sensitive).
void on_vbmode2_changed(GtkComboBox* combo, GtkWidget* target);
// Target sensitive only while row 0 or row 5 is active.
void on_ntsc_changed(GtkComboBox* combo, GtkWidget* target);
// Target ("-sound.period_time") sensitive only while the active sound driver honours it here.
void on_audio_changed(GtkComboBox* combo, GtkWidget* target);
// Target sensitive exactly while the toggle is active.
void on_tblur_toggled(GtkToggleButton* toggle, GtkWidget* target);
// Each direct child of the container, except the toggle itself, follows the toggle.
void on_tbsound_toggled(GtkToggleButton* toggle, GtkWidget* container);
// Shows the entry's colour text on the colour button.
void on_entry_color_changed(GtkEntry* entry, GtkColorButton* button);
// Writes the colour the user picked into the entry.
void on_cbvbdefault_color_set(GtkColorButton* button, GtkEntry* entry);
// Run a folder or file chooser and put the chosen path into the entry.
void on_button_entry_clicked_folder(GtkButton* button, GtkEntry* entry);
void on_button_entry_clicked(GtkButton* button, GtkEntry* entry);
// Empties the entry.
void on_entry_icon_release(GtkEntry* entry, GtkEntryIconPosition position, GdkEvent* event,
                           gpointer user_data);
}
