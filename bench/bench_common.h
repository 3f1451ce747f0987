// Pieces both benchmarks use: a clock, medians, and waiting until the window has been drawn.
#pragma once

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace bench {

inline double now() { return g_get_monotonic_time() / 1e6; }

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

} // namespace bench
