// Pieces the benchmarks share: a clock, medians, waiting until the window has been drawn, and a
// sandbox with the stand-in emulator.
#pragma once

#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell/gui_state.h"
#include "shell/startup.h"

namespace bench {

inline double now() {
    return g_get_monotonic_time() / 1e6;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the main loop until nothing is pending and an idle handler of the lowest usual priority
// has run: the window has been laid out and drawn.
inline void run_until_idle() {
    for (;;) {
        bool idle = false;
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            [](gpointer flag) -> gboolean {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &idle, nullptr);
        while (!idle)
            gtk_main_iteration_do(TRUE);
        gdk_display_sync(gdk_display_get_default());
        if (!gtk_events_pending())
            return;
    }
}

// A ticker on the main loop every `interval_ms`: the longest wait beyond its own interval is the
// longest turn of the loop (a stall the user would see as a frozen window).
struct LoopTicks {
    explicit LoopTicks(guint interval_ms) : interval(interval_ms) {}
    guint interval;
    double last = 0;
    double worst = 0; // ms
    int count = 0;
    guint source = 0;

    void start() {
        last = now();
        worst = 0;
        count = 0;
        source = g_timeout_add(interval, tick, this);
    }
    double stop() {
        if (source != 0)
            g_source_remove(source);
        source = 0;
        return worst;
    }
    static gboolean tick(gpointer data) {
        LoopTicks* ticks = static_cast<LoopTicks*>(data);
        double t = now();
        ticks->worst = std::max(ticks->worst, (t - ticks->last) * 1000 - ticks->interval);
        ticks->last = t;
        ++ticks->count;
        return G_SOURCE_CONTINUE;
    }
};

// Starts the front-end, shows its window and lists folders recursively; false when start-up
// failed.
inline bool start_recursive(GuiState* gui, int* argc, char*** argv) {
    if (start_up(gui, argc, argv, embedded_documents()) != 0)
        return false;
    present_main_window(gui);
    run_until_idle();
    gtk_menu_item_activate(
        GTK_MENU_ITEM(gtk_builder_get_object(gui->main_builder, "recursivemenu")));
    return true;
}

// A fresh folder that is the working directory, with the stand-in emulator linked into `emu`
// (first on PATH) and the configuration and data homes in `config`. Removed with its contents
// when the benchmark ends. STANDIN_DIR is set by the build.
class Sandbox {
  public:
    Sandbox() {
        g_autofree gchar* work = g_dir_make_tmp("rovena-bench-XXXXXX", nullptr);
        if (work == nullptr)
            return;
        root = work;
        emu = root + "/emu";
        config = root + "/config";
        g_mkdir_with_parents(emu.c_str(), 0700);
        g_mkdir_with_parents((config + "/data").c_str(), 0700);
        const char* path = g_getenv("PATH");
        g_setenv("PATH", (emu + ":" + (path ? path : "")).c_str(), TRUE);
        g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
        g_setenv("XDG_DATA_HOME", (config + "/data").c_str(), TRUE);
        g_setenv("XDG_CACHE_HOME", (config + "/cache").c_str(), TRUE);
        ready_ = symlink(STANDIN_DIR "/mednafen", (emu + "/mednafen").c_str()) == 0 &&
                 chdir(root.c_str()) == 0;
    }
    ~Sandbox() {
        if (root.empty())
            return;
        std::string cleanup = "rm -rf '" + root + "'";
        if (system(cleanup.c_str()) != 0)
            fprintf(stderr, "could not remove %s\n", root.c_str());
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    bool ready() const { return ready_; }

    std::string root, emu, config;

  private:
    bool ready_ = false;
};

// Creates an empty file; false when it cannot.
// The windows of the builders, shown or not: releasing a builder leaves its windows alive.
inline void destroy_windows(std::initializer_list<GtkBuilder*> builders) {
    // Held while destroying: a window takes its transient dialogs with it.
    std::vector<GtkWidget*> windows;
    for (GtkBuilder* builder : builders) {
        GSList* objects = gtk_builder_get_objects(builder);
        for (GSList* o = objects; o != nullptr; o = o->next)
            if (GTK_IS_WINDOW(o->data))
                windows.push_back(GTK_WIDGET(g_object_ref(o->data)));
        g_slist_free(objects);
    }
    for (GtkWidget* window : windows)
        gtk_widget_destroy(window);
    for (GtkWidget* window : windows)
        g_object_unref(window);
    run_until_idle();
}

inline bool make_empty_file(const std::string& path) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

} // namespace bench
