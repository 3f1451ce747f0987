// The parts of the interface built when first needed: the main window's sections and system
// tabs other than the first ones and its logs tab (each in an empty box "slot-NAME" of the main
// document), the
// preferences' folder choosers (the same in the preferences document), every system's pages and
// the input dialog (objects of the system document). Start-up builds what the window shows; the
// rest waits until it is shown, opened or asked for.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

// Where a piece's text comes from (a new reference, NUL-terminated; nullptr for none): the
// program's embedded documents unless a test gives its own (GuiState::piece_text). They are
// embedded compressed: read only when built.
using PieceText = GBytes* (*)(const char* name);
GBytes* embedded_piece(const char* name);

// Builds the piece `name` once into its builder and makes it behave as if it had been built at
// start-up: handlers connected, captions fitted, values bound and their rules applied, firmware
// marks and the tooltip setting applied, a section put into its slot. False for no such piece,
// or a text that cannot be built (reported in the log).
bool build_piece(GuiState* gui, const char* name);
bool piece_built(const GuiState* gui, const char* name);

// Builds what the main window shows now: the logs tab, the section of the settings tab, the
// selected tab of the systems tab.
void build_shown_pieces(GuiState* gui);

// Builds every piece, as if every page had been shown and the input dialog opened.
void build_every_piece(GuiState* gui);

// The object `id` of `builder` (the main or the system document), building the piece that
// holds it first when it is not built yet; nullptr when no part of the document has it.
// (GuiState::find_object, read through ui_object of shell/gui_state.h.)
GObject* find_or_build_object(GuiState* gui, GtkBuilder* builder, const char* id);

// The names of every piece.
const char* const* piece_names();

// Frees what the record keeps of the pieces.
void release_pieces(GuiState* gui);
