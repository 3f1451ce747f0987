// The window while a slow folder is walked: 20,000 files in 1,000 folders, each folder made to
// take 2 ms more to enter (a slow network or FUSE file system), scanned recursively by the real
// front-end. A 5 ms ticker on the main loop measures how late each turn of the loop comes, from
// the choice of the folder until the list is filled; the longest delay must stay under 100 ms.
// Run under a display: xvfb-run -a build/bench/walk_bench
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_common.h"
#include "library/library.h"
#include "platform/folder_walk_seam.h"
#include "shell/gui_state.h"
#include "shell/startup.h"

using namespace bench; // the shared pieces: clock, medians, idle wait, sandbox

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 20;
constexpr gulong kFolderDelayUs = 2000;
constexpr guint kTickMs = 5;
constexpr double kTargetMs = 100;
// When the games status bar is read: after the first counts, well before the walk ends.
constexpr double kStatusAfter = 0.3;

void slow_folder(const std::string&) {
    g_usleep(kFolderDelayUs);
}

bool make_tree(const std::string& root) {
    for (int f = 0; f < kFolders; ++f) {
        std::string folder =
            root + "/Set " + std::to_string(f % 10) + "/Folder " + std::to_string(f);
        if (g_mkdir_with_parents(folder.c_str(), 0755) != 0)
            return false;
        for (int i = 0; i < kFilesPerFolder; ++i) {
            if (!make_empty_file(folder + "/Game " + std::to_string(f * kFilesPerFolder + i) +
                                 ".nes"))
                return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Sandbox box;
    std::string tree = box.root + "/library";
    if (!box.ready() || !make_tree(tree))
        return 2;

    GuiState gui;
    if (!start_recursive(&gui, &argc, &argv))
        return 2;
    run_until_idle();

    folder_entered_hook = slow_folder;
    LoopTicks ticks(kTickMs);
    ticks.start();
    double start = now();
    add_combo(GTK_COMBO_BOX(gui.folder_combo), tree.c_str());
    double handler_ms = (now() - start) * 1000;
    ticks.worst = std::max(ticks.worst, handler_ms);
    std::string counted;
    while (folder_walk_running(&gui)) {
        gtk_main_iteration_do(TRUE);
        if (counted.empty()) {
            const char* text = nullptr;
            GtkStatusbar* bar = GTK_STATUSBAR(gui.game_statusbar);
            GtkWidget* label = gtk_statusbar_get_message_area(bar);
            GList* children = gtk_container_get_children(GTK_CONTAINER(label));
            if (children != nullptr && GTK_IS_LABEL(children->data))
                text = gtk_label_get_text(GTK_LABEL(children->data));
            g_list_free(children);
            if (text != nullptr && now() - start > kStatusAfter)
                counted = text;
        }
    }
    run_until_idle();
    double total = now() - start;
    ticks.stop();
    folder_entered_hook = nullptr;

    int rows = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(gui.game_store), nullptr);
    bool ok = ticks.worst < kTargetMs && rows == kFolders * kFilesPerFolder;
    printf("slow walk: %d files in %d folders, +%.1f ms per folder: listed %d rows in %.2f s\n",
           kFolders * kFilesPerFolder, kFolders, kFolderDelayUs / 1000.0, rows, total);
    printf("status bar after %.1f s: \"%s\"\n", kStatusAfter, counted.c_str());
    printf("main loop: %d turns of a %u ms ticker; longest delay %.1f ms (choosing the folder: "
           "%.1f ms)  (target < %.0f)\n",
           ticks.count, kTickMs, ticks.worst, handler_ms, kTargetMs);
    printf("%s\n", ok ? "target met" : "TARGET MISSED");

    gtk_widget_destroy(gui.main_window);
    release_state(&gui);
    return ok ? 0 : 1;
}
