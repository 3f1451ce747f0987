/*
 * Opens libzip at run time and fills a table of five function pointers, all or nothing: one
 * missing symbol gives nullptr. The first zip_library() call does the work and its result is kept,
 * so a failed load is not tried again during the run.
 */
#include "platform/zip_library.h"

#include <gmodule.h>

#include "platform/loaded_libraries.h"

namespace {

template <typename F> bool find(GModule* module, const char* name, F* function) {
    gpointer symbol = nullptr;
    if (!g_module_symbol(module, name, &symbol))
        return false;
    *function = reinterpret_cast<F>(symbol);
    return true;
}

ZipLibrary* load() {
    GModule* module = g_module_open(
        kZipLibrary, static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    if (module == nullptr) {
        g_warning("%s: %s", kZipLibrary, g_module_error());
        return nullptr;
    }
    static ZipLibrary library;
    if (!find(module, "zip_fdopen", &library.fdopen) ||
        !find(module, "zip_get_num_entries", &library.get_num_entries) ||
        !find(module, "zip_stat_init", &library.stat_init) ||
        !find(module, "zip_stat_index", &library.stat_index) ||
        !find(module, "zip_discard", &library.discard)) {
        g_warning("%s: %s", kZipLibrary, g_module_error());
        g_module_close(module);
        return nullptr;
    }
    // The table's pointers lead into the module's code, so from here on it must stay loaded.
    g_module_make_resident(module);
    return &library;
}

} // namespace

const ZipLibrary* zip_library() {
    // Thread-safe once: the identification thread reads the archives.
    static const ZipLibrary* library = load();
    return library;
}
