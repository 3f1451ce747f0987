// The game list on a large library: 100,000 files in 1,000 folders with mixed extensions, or
// with --million 1,000,000 files in 10,000 folders. Measures, in one run, the refill of the list
// (recursive scan, ROM filter) until the main loop is idle with the first game selected, and the
// reversal by the column header, each against `find TREE -type f | LC_ALL=C sort` on the same
// tree; the longest turn of the main loop during both, dropping the old list included; and the
// resident memory the listed rows take above an empty list. With --dat a DAT file in the DAT
// folder names every empty file, so that each fill is identified too: the longest turns then
// last until every row is identified, and the time that takes is shown.
// Run under a display: xvfb-run -a build/bench/library_bench [--million] [--dat]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "library/game_model.h"
#include "library/identify_view.h"
#include "library/library.h"
#include "shell/gui_state.h"
#include "shell/startup.h"

using namespace bench; // the shared pieces: clock, medians, idle wait, sandbox

namespace {

int folder_count = 1000;
bool with_dat = false;
constexpr int kFilesPerFolder = 100;
constexpr int kRounds = 5;
constexpr guint kTickMs = 2;
// Files the watch scenario adds to a listed folder and takes away again.
constexpr int kWatchedFiles = 10;

const char* const kExtensions[] = {".nes", ".zip", ".ZIP", ".sfc", ".gb",  ".GBA", ".cue",
                                   ".bin", ".iso", ".md",  ".txt", ".jpg", ".Nes", ".sav",
                                   ".pce", ".smc", ".7z",  ".ws",  ".nfo", ""};

// A name that does not come out of the generator in sorted order.
std::string game_name(unsigned n) {
    unsigned h = n * 2654435761u;
    static const char* const words[] = {"Super", "Mega",   "Final", "Dragon", "Star",   "Ninja",
                                        "Quest", "Racing", "World", "Legend", "Tetris", "Kart"};
    char text[96];
    snprintf(text, sizeof text, "%s %s %s (%u)%s", words[h % 12], words[(h >> 8) % 12],
             words[(h >> 16) % 12], n,
             kExtensions[(h >> 4) % (sizeof kExtensions / sizeof *kExtensions)]);
    return text;
}

bool make_tree(const std::string& root) {
    for (int f = 0; f < folder_count; ++f) {
        // Ten top folders, each with a hundred below it, some one level deeper still.
        char folder[256];
        if (f % 3 == 0)
            snprintf(folder, sizeof folder, "%s/System %02d/Collection %03d/Disc", root.c_str(),
                     f % 10, f);
        else
            snprintf(folder, sizeof folder, "%s/System %02d/Collection %03d", root.c_str(), f % 10,
                     f);
        if (g_mkdir_with_parents(folder, 0755) != 0)
            return false;
        for (int i = 0; i < kFilesPerFolder; ++i) {
            if (!make_empty_file(std::string(folder) + "/" + game_name(f * kFilesPerFolder + i)))
                return false;
        }
    }
    return true;
}

long resident_kb() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool first_row_selected(GuiState* gui) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->game_view));
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return false;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    bool first = gtk_tree_path_get_indices(path)[0] == 0;
    gtk_tree_path_free(path);
    return first;
}

double time_find(const std::string& tree) {
    std::string command = "find '" + tree + "' -type f | LC_ALL=C sort > /dev/null";
    double start = now();
    if (system(command.c_str()) != 0)
        fprintf(stderr, "find failed\n");
    return now() - start;
}

// The walk runs on its own thread: the main loop is idle long before the list is filled.
void run_until_filled(GuiState* gui) {
    while (folder_walk_running(gui))
        gtk_main_iteration_do(TRUE);
    run_until_idle();
}

// With a DAT file, until every listed row is identified too and the main loop is idle again.
// Until the list holds `rows` rows; false after 20 s.
bool run_until_rows(GuiState* gui, int rows) {
    const double end = now() + 20;
    while (game_model_listed(gui->game_store) != rows) {
        if (now() > end)
            return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    run_until_filled(gui);
    return true;
}

void run_until_identified(GuiState* gui) {
    if (!with_dat)
        return;
    while (!identification_done(gui))
        gtk_main_iteration_do(TRUE);
    run_until_idle();
}

// The text a status bar shows.
std::string status_text(GtkWidget* statusbar) {
    std::string text;
    GtkWidget* area = gtk_statusbar_get_message_area(GTK_STATUSBAR(statusbar));
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    if (children != nullptr && GTK_IS_LABEL(children->data))
        text = gtk_label_get_text(GTK_LABEL(children->data));
    g_list_free(children);
    return text;
}

void activate(GuiState* gui, const char* id) {
    gtk_menu_item_activate(GTK_MENU_ITEM(gtk_builder_get_object(gui->main_builder, id)));
    run_until_filled(gui);
}

} // namespace

int main(int argc, char** argv) {
    bool million = false;
    // The benchmark's own options are taken out before start-up sees the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--million") == 0)
            million = true;
        else if (strcmp(argv[i], "--dat") == 0)
            with_dat = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    if (million)
        folder_count = 10000;
    const int files = folder_count * kFilesPerFolder;
    Sandbox box;
    if (!box.ready())
        return 2;
    const std::string& root = box.root;
    std::string tree = root + "/library";

    printf("Generating %d files in %d folders under %s ...\n", files, folder_count, tree.c_str());
    fflush(stdout);
    if (!make_tree(tree)) {
        fprintf(stderr, "could not create the tree\n");
        return 2;
    }
    g_mkdir_with_parents((root + "/empty").c_str(), 0700);
    if (with_dat) {
        // One game whose one ROM is empty: every empty file but the archives and CUE sheets
        // (which are read as such and found broken) is that game.
        std::string dats = box.config + "/data/rovena/dat";
        g_mkdir_with_parents(dats.c_str(), 0700);
        const char dat[] = "<datafile><header><name>Nintendo - Nintendo Entertainment "
                           "System</name></header><game name=\"Пустышка (Россия)\"><rom "
                           "name=\"empty.nes\" size=\"0\" crc=\"00000000\"/></game></datafile>";
        if (!g_file_set_contents((dats + "/nes.xml").c_str(), dat, -1, nullptr))
            return 2;
    }

    GuiState gui;
    if (start_up(&gui, &argc, &argv, embedded_documents()) != 0)
        return 2;
    present_main_window(&gui);
    run_until_idle();

    activate(&gui, "recursivemenu");
    activate(&gui, "radiomenucue");
    add_combo(GTK_COMBO_BOX(gui.folder_combo), (root + "/empty").c_str());
    run_until_filled(&gui);
    long empty_kb = resident_kb();

    time_find(tree); // warms the caches for both sides alike
    double first_start = now();
    add_combo(GTK_COMBO_BOX(gui.folder_combo), tree.c_str());
    run_until_filled(&gui);
    // The first identification reads every file; the rounds find them in the cache.
    run_until_identified(&gui);
    double first_s = now() - first_start;
    int rows = game_model_listed(gui.game_store);
    long listed_kb = resident_kb();

    std::vector<double> finds, refills, reversals;
    double refill_stall = 0, reversal_stall = 0;
    bool selected = true;
    std::string counted; // after the first refill
    LoopTicks ticks(kTickMs);
    for (int round = 0; round < kRounds; ++round) {
        finds.push_back(time_find(tree));
        ticks.start();
        double start = now();
        fill_list(nullptr, &gui);
        run_until_filled(&gui);
        refills.push_back(now() - start);
        run_until_identified(&gui);
        refill_stall = std::max(refill_stall, ticks.stop());
        selected =
            selected && first_row_selected(&gui) && game_model_listed(gui.game_store) == rows;
        if (round == 0)
            counted = status_text(gui.count_statusbar);
        ticks.start();
        start = now();
        header_clicked(gui.game_column, &gui);
        run_until_filled(&gui);
        reversals.push_back(now() - start);
        reversal_stall = std::max(reversal_stall, ticks.stop());
    }
    // Leave the direction as it was: an even number of reversals.
    if (kRounds % 2 != 0)
        header_clicked(gui.game_column, &gui);
    run_until_filled(&gui);

    // Files added to a listed folder and taken away again, as the folder watch reports them
    // (its monitors are made in slices a little after the list is shown: given two seconds).
    // Not with a million files: their 10,000 folders are more than the watch takes.
    bool watched_ok = true;
    double watch_stall = 0;
    if (!million) {
        ticks.start();
        for (const double until = now() + 2; now() < until;)
            g_main_context_iteration(nullptr, FALSE);
        const std::string watched = tree + "/System 01/Collection 001";
        for (int i = 0; i < kWatchedFiles; ++i)
            watched_ok =
                watched_ok && make_empty_file(watched + "/Added " + std::to_string(i) + ".nes");
        watched_ok = watched_ok && run_until_rows(&gui, rows + kWatchedFiles);
        for (int i = 0; i < kWatchedFiles; ++i)
            unlink((watched + "/Added " + std::to_string(i) + ".nes").c_str());
        watched_ok = watched_ok && run_until_rows(&gui, rows);
        run_until_identified(&gui);
        watch_stall = ticks.stop();
    }

    // Every file listed, and back to an empty folder: dropping the largest list.
    ticks.start();
    activate(&gui, "radiomenuall");
    run_until_identified(&gui);
    int all_rows = game_model_listed(gui.game_store);
    gtk_combo_box_set_active(GTK_COMBO_BOX(gui.folder_combo), 1);
    run_until_filled(&gui);
    run_until_identified(&gui);
    double all_stall = ticks.stop();

    double find_s = median(finds), refill_s = median(refills), reverse_s = median(reversals);
    double row_bytes = (listed_kb - empty_kb) * 1024.0 / rows;
    // Every file of a million listed is a million rows, beyond the million files the targets
    // are set for (650,006 rows under the ROM filter): its figure is shown, not judged.
    double stall = std::max({refill_stall, reversal_stall, watch_stall});
    if (!million)
        stall = std::max(stall, all_stall);
    double refill_target = million ? 1.3 : 1.0;
    // With a DAT file the refill runs until every row is identified and the rows carry their
    // identities: only the turns of the main loop are judged.
    bool ok = reverse_s <= 1.5 * find_s && stall <= 50 && selected && watched_ok &&
              all_rows == files &&
              (with_dat || (refill_s <= refill_target * find_s && (!million || row_bytes <= 300)));
    printf("rows listed (ROM filter, recursive): %d of %d files%s\n", rows, files,
           with_dat ? ", a DAT naming every empty file" : "");
    printf("find | sort:     %.3f s (median of %d)\n", find_s, kRounds);
    char refill_judged[64];
    if (with_dat)
        snprintf(refill_judged, sizeof refill_judged, "  (every row identified from the cache)");
    else
        snprintf(refill_judged, sizeof refill_judged, "  (target <= %.2f)", refill_target);
    printf("refill to idle:  %.3f s  ratio %.2f%s%s\n", refill_s, refill_s / find_s, refill_judged,
           selected ? "" : "  FIRST GAME NOT SELECTED");
    printf("header reversal: %.3f s  ratio %.2f  (target <= 1.50)\n", reverse_s,
           reverse_s / find_s);
    if (with_dat)
        printf("first fill, every file read and identified: %.3f s\ncount status bar: \"%s\"\n",
               first_s, counted.c_str());
    printf("longest main-loop turn: refill %.1f ms%s, reversal %.1f ms  (target <= 50)\n",
           refill_stall, with_dat ? " (until identified)" : "", reversal_stall);
    if (!million)
        printf("  %d files added to a listed folder and removed again: %.1f ms  (target <= 50)%s\n",
               kWatchedFiles, watch_stall, watched_ok ? "" : "  THE LIST DID NOT FOLLOW");
    printf("  every file listed (%d rows) and dropped: %.1f ms%s\n", all_rows, all_stall,
           million ? "" : "  (target <= 50)");
    printf("resident memory: %.1f MB for %d listed rows above an empty list, %.0f bytes a row%s\n",
           (listed_kb - empty_kb) / 1024.0, rows, row_bytes,
           million && !with_dat ? "  (target <= 300)" : "");
    printf("%s\n", ok ? "all targets met" : "TARGETS MISSED");
    fflush(stdout);

    gtk_widget_destroy(gui.main_window);
    release_state(&gui);
    return ok ? 0 : 1;
}
