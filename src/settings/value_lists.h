// The value lists that depend on the platform and on the emulator's version: "-sound.driver"
// and "-video.driver" get their rows from code, and "-video.glvsync" follows the video driver
// by the version's rule instead of the document's row rule.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

// Fills both driver combos for this platform and gui->emulator_series, first row active. Runs
// once the version is known and before set_values.
void fill_value_lists(GuiState* gui);
// Each of the two, for a section built later (each only once).
void fill_sound_values(GuiState* gui);
void fill_video_values(GuiState* gui);

// Brings "-sound.period_time" and "-video.glvsync" in line with the drivers shown. A fill that
// leaves a combo on its first row emits nothing, so start-up calls this after set_values.
void apply_value_rules(GuiState* gui);

// "changed" of "-video.driver": "-video.glvsync" is sensitive for the OpenGL drivers only.
void video_driver_changed(GtkComboBox* combo, GuiState* gui);
