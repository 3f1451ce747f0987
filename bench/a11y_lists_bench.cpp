// Start-up with an accessibility client connected (a screen reader, or any AT-SPI client), with
// remembered folder and host lists of growing length, against the same start-up with empty
// lists. A connected client makes every widget the lists create an accessible object that
// reports itself over D-Bus, so what the lists cost at start-up shows here and nowhere else.
// Run it through bench/a11y_lists_bench.sh, which starts the accessibility bus and a client.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "library/library.h"
#include "prefs/prefs_keys.h"
#include "shell/gui_state.h"
#include "shell/startup.h"

using namespace bench;

namespace {

constexpr int kRounds = 5;
// What a list of any length up to the bound may add to start-up with a client connected.
constexpr double kTargetCost = 0.100;

// `games`: the folder of game files listed at start, or "" for none (the lists alone).
bool write_prefs(const Sandbox& box, int folders, int hosts, const std::string& games = "") {
    std::string text = "[GUI]\nBin=" + box.emu + "/mednafen\nFolders=";
    if (!games.empty())
        text += games + ";";
    for (int i = 0; i < folders; ++i)
        text += box.root + "/games/folder " + std::to_string(i) + ";";
    text += games.empty() ? "\nLast Folder=-1\nHosts=" : "\nLast Folder=0\nHosts=";
    for (int i = 0; i < hosts; ++i)
        text += "host" + std::to_string(i) + ".example.org;";
    text += "\n";
    std::string folder = box.config + "/rovena";
    g_mkdir_with_parents(folder.c_str(), 0700);
    return g_file_set_contents((folder + "/rovena.ini").c_str(), text.c_str(), -1, nullptr);
}

// From start_up() to an idle main loop with the main window drawn.
double time_start_up(int* argc, char*** argv, const UiDocuments& docs, bool* ok) {
    auto gui = std::make_unique<GuiState>();
    double start = now();
    if (start_up(gui.get(), argc, argv, docs) != 0) {
        *ok = false;
        return 0;
    }
    present_main_window(gui.get());
    while (folder_walk_running(gui.get()))
        gtk_main_iteration_do(FALSE);
    run_until_idle();
    double took = now() - start;
    destroy_windows({gui->main_builder, gui->system_builder, gui->settings_builder});
    release_state(gui.get());
    return took;
}

} // namespace

int main(int argc, char** argv) {
    if (g_getenv("AT_SPI_BUS_ADDRESS") == nullptr &&
        g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        fprintf(stderr, "no session bus: run bench/a11y_lists_bench.sh\n");
    Sandbox box;
    if (!box.ready())
        return 2;
    std::string run = "MEDNAFEN_HOME='" + box.emu + "' '" + box.emu + "/mednafen' > '" + box.emu +
                      "/stdout.txt' 2>&1";
    if (system(run.c_str()) == -1)
        return 2;
    // The accessibility bridge is a module GTK loads at its start.
    g_setenv("GTK_MODULES", "gail:atk-bridge", TRUE);
    g_setenv("NO_AT_BRIDGE", "0", TRUE);
    gtk_init(&argc, &argv);
    UiDocuments docs = embedded_documents();

    bool ok = true;
    write_prefs(box, 0, 0);
    time_start_up(&argc, &argv, docs, &ok); // warm-up: fonts, theme, the bridge's first contact
    struct Case {
        int folders, hosts;
    };
    // The bound, and lists beyond it, which a load cuts down to the bound.
    const int most = int(kPrefsRememberedMax);
    const Case cases[] = {{0, 0},       {100, 0},  {most, 0}, {0, most},
                          {most, most}, {1000, 0}, {0, 1000}, {1000, 1000}};
    double base = 0;
    bool within = true;
    printf("%-28s %10s %10s\n", "remembered lists", "start-up", "cost");
    for (const Case& c : cases) {
        std::vector<double> times;
        for (int round = 0; round < kRounds && ok; ++round) {
            ok = write_prefs(box, c.folders, c.hosts) && ok;
            times.push_back(time_start_up(&argc, &argv, docs, &ok));
        }
        double t = median(times);
        if (c.folders == 0 && c.hosts == 0)
            base = t;
        double cost = t - base;
        if (c.folders <= most && c.hosts <= most && (c.folders == 0 || c.hosts == 0))
            within = within && cost <= kTargetCost;
        char label[64];
        snprintf(label, sizeof label, "%d folders, %d hosts", c.folders, c.hosts);
        printf("%-28s %8.3f s %8.3f s\n", label, t, cost);
        fflush(stdout);
    }
    printf("target: each list up to the bound (%d) adds at most %.0f ms: %s\n", most,
           kTargetCost * 1000, within ? "met" : "NOT met");

    // The game list, a tree view, with 100,000 games listed at start, against the same list
    // with the bridge's client connected or not (compare with a run without the client).
    const int kGames = 100000;
    std::string games = box.root + "/many";
    g_mkdir_with_parents(games.c_str(), 0700);
    for (int i = 0; i < kGames && ok; ++i)
        ok = make_empty_file(games + "/game " + std::to_string(i) + ".nes");
    std::vector<double> times;
    for (int round = 0; round < 3 && ok; ++round) {
        ok = write_prefs(box, 0, 0, games) && ok;
        times.push_back(time_start_up(&argc, &argv, docs, &ok));
    }
    printf("%d games listed at start: %.3f s (%.3f s above empty lists)\n", kGames, median(times),
           median(times) - base);
    return ok ? 0 : 1;
}
