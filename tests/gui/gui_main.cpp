// Runs the GUI tests under a display, with every GTK warning and critical fatal.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <string>

namespace {

// The tests decide which emulator the front-end finds: a real one installed in a folder of
// PATH (/usr/games is in every user's PATH) must not be found instead.
void drop_emulators_from_path() {
    const char* path = g_getenv("PATH");
    if (path == nullptr)
        return;
    gchar** dirs = g_strsplit(path, ":", -1);
    std::string kept;
    for (gchar** dir = dirs; *dir != nullptr; ++dir) {
        gchar* candidate = g_build_filename(*dir, "mednafen", nullptr);
        bool has_emulator = g_file_test(candidate, G_FILE_TEST_IS_EXECUTABLE);
        g_free(candidate);
        if (has_emulator)
            continue;
        if (!kept.empty())
            kept += ':';
        kept += *dir;
    }
    g_strfreev(dirs);
    g_setenv("PATH", kept.c_str(), TRUE);
}

} // namespace

int main(int argc, char** argv) {
    drop_emulators_from_path();
    // One configuration folder for the whole program: GLib reads XDG_CONFIG_HOME only once.
    gchar* config = g_dir_make_tmp("rovena-config-XXXXXX", nullptr);
    g_setenv("XDG_CONFIG_HOME", config, TRUE);
    // File choosers remember recent files under the data folder; keep that inside too.
    std::string data = std::string(config) + "/data";
    g_mkdir_with_parents(data.c_str(), 0700);
    g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
    // The identification cache too.
    std::string cache = std::string(config) + "/cache";
    g_mkdir_with_parents(cache.c_str(), 0700);
    g_setenv("XDG_CACHE_HOME", cache.c_str(), TRUE);
    gtk_init(&argc, &argv);
    g_log_set_always_fatal(
        GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    std::string cleanup = std::string("rm -rf '") + config + "'";
    if (system(cleanup.c_str()) != 0)
        status = 1;
    g_free(config);
    return status;
}
