// How GLib memory is owned here. A scope holds it with GLib's own cleanups: `g_autofree` for
// strings and buffers, `g_auto(GStrv)` for string arrays, `g_autoptr(GError)`,
// `g_autoptr(GKeyFile)` and the like for GLib's types. GLib's cleanups cannot be returned, so a
// key file handed from one function to another is a KeyFilePtr. Nothing else is freed by hand
// but the owned strings of the C records (GuiState, CaptureState, JoystickSlot), through
// replace_string, and what a C API takes over together with its destroy function.
#pragma once

#include <glib.h>
#include <memory>

struct GKeyFileDeleter {
    void operator()(GKeyFile* p) const { g_key_file_free(p); }
};

using KeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileDeleter>;

// Replaces an owned GLib string field, releasing the old text.
inline void replace_string(gchar*& field, gchar* value) {
    g_free(field);
    field = value;
}
