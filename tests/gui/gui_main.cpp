// Runs the GUI tests under a display, with every GTK warning and critical fatal.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <string>

int main(int argc, char** argv) {
    // One configuration folder for the whole program: GLib reads XDG_CONFIG_HOME only once.
    gchar* config = g_dir_make_tmp("rovena-config-XXXXXX", nullptr);
    g_setenv("XDG_CONFIG_HOME", config, TRUE);
    // File choosers remember recent files under the data folder; keep that inside too.
    std::string data = std::string(config) + "/data";
    g_mkdir_with_parents(data.c_str(), 0700);
    g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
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
