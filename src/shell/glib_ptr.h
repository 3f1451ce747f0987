// Small owners for GLib allocations; GTK 2 has no g_autoptr cleanups of its own.
#pragma once

#include <glib-object.h>
#include <glib.h>
#include <memory>

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
struct GStrvDeleter {
    void operator()(gchar** p) const { g_strfreev(p); }
};
struct GObjectDeleter {
    void operator()(void* p) const { g_object_unref(p); }
};
struct GKeyFileDeleter {
    void operator()(GKeyFile* p) const { g_key_file_free(p); }
};
struct GErrorDeleter {
    void operator()(GError* p) const { g_error_free(p); }
};

using CharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using StrvPtr = std::unique_ptr<gchar*, GStrvDeleter>;
template <typename T> using ObjectPtr = std::unique_ptr<T, GObjectDeleter>;
using KeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileDeleter>;
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// Replaces an owned GLib string field, releasing the old text.
inline void replace_string(gchar*& field, gchar* value) {
    g_free(field);
    field = value;
}
