// The handlers the interface documents name, connected by name when a document is built: the
// program exports no symbols for the builder to look them up in.
#pragma once

#include <gtk/gtk.h>

struct GuiState;

// The handler a document names `name`; nullptr for none.
GCallback find_handler(const char* name);

// Connects the signals of the objects `builder` holds that are not connected yet, each to its
// handler with `gui` as data (or the object the document names).
void connect_handlers(GtkBuilder* builder, GuiState* gui);

extern "C" {
// The main window's close handler, "delete": a C++ name cannot be that.
GCallback window_delete_handler(void);
}
