// Saving the preferences as the user goes: about a second after a change, on a thread of its
// own, so that a session ended from outside (a logout, a signal, a lost display) loses at most
// that second.
#pragma once

#include <glib.h>

struct GuiState;

// How often the present state is compared with the saved file.
constexpr guint kAutosaveIntervalMs = 1000;

// Takes the present state as the saved one, starts comparing, and makes SIGTERM, SIGHUP and
// SIGINT save and end the program with status 0.
void start_prefs_autosave(GuiState* gui);

// Waits for a write under way, then writes the file at quit. A write that fails asks the user:
// "Повторить" tries again, "Выйти без сохранения" gives up. False when the user closed that
// question instead: the program goes on.
bool save_prefs_at_quit(GuiState* gui);

// Stops comparing and waits for a write under way; the signals get their default action back.
void stop_prefs_autosave(GuiState* gui);

// True while a background write is under way (for the tests).
bool prefs_autosave_writing(GuiState* gui);
