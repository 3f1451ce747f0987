// The game list's search at 100,000 rows: three letters typed into the search entry, one at a
// time, then the entry emptied, first with file names alone and then with every game
// identified (an empty ROM in the DAT names every one of the empty files). Measures the main
// loop's time in each keystroke's handler and the longest turn of the loop until the list is
// whole again; target ≤ 50 ms for both.
// Run under a display: xvfb-run -a build/bench/search_bench
#include <algorithm>
#include <cstdio>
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

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;
constexpr double kTargetMs = 50;
constexpr guint kTickMs = 2;

std::string game_name(unsigned n) {
    unsigned h = n * 2654435761u;
    static const char* const words[] = {"Super", "Mega",   "Final", "Dragon", "Star",   "Ninja",
                                        "Quest", "Racing", "World", "Legend", "Tetris", "Kart"};
    char text[96];
    snprintf(text, sizeof text, "%s %s %s (%u).nes", words[h % 12], words[(h >> 8) % 12],
             words[(h >> 16) % 12], n);
    return text;
}

void run_until_filled(GuiState* gui) {
    while (folder_walk_running(gui))
        gtk_main_iteration_do(TRUE);
    run_until_idle();
}

struct Typing {
    double worst_handler = 0, worst_turn = 0;
    std::vector<int> rows;
};

// Types "Meg" letter by letter, then empties the entry.
Typing type_search(GuiState* gui) {
    GtkEntry* entry = GTK_ENTRY(gtk_builder_get_object(gui->main_builder, "gamesearch"));
    Typing typing;
    LoopTicks ticks(kTickMs);
    for (const char* text : {"M", "Me", "Meg", ""}) {
        ticks.start();
        double start = now();
        gtk_entry_set_text(entry, text);
        typing.worst_handler = std::max(typing.worst_handler, (now() - start) * 1000);
        run_until_filled(gui);
        typing.worst_turn = std::max(typing.worst_turn, ticks.stop());
        typing.rows.push_back(game_model_listed(gui->game_store));
    }
    return typing;
}

} // namespace

int main(int argc, char** argv) {
    Sandbox box;
    if (!box.ready())
        return 2;
    std::string tree = box.root + "/library";
    for (int f = 0; f < kFolders; ++f) {
        std::string folder =
            tree + "/Set " + std::to_string(f % 10) + "/Folder " + std::to_string(f);
        g_mkdir_with_parents(folder.c_str(), 0755);
        for (int i = 0; i < kFilesPerFolder; ++i)
            if (!make_empty_file(folder + "/" + game_name(unsigned(f * kFilesPerFolder + i))))
                return 2;
    }

    GuiState gui;
    if (!start_recursive(&gui, &argc, &argv))
        return 2;
    add_combo(GTK_COMBO_BOX(gui.folder_combo), tree.c_str());
    run_until_filled(&gui);
    const int rows = game_model_listed(gui.game_store);

    Typing plain = type_search(&gui);

    // Every game identified: the search looks at the game names too.
    std::string dats = box.config + "/data/rovena/dat";
    g_mkdir_with_parents(dats.c_str(), 0700);
    const char dat[] = "<datafile><header><name>Nintendo - Nintendo Entertainment System</name>"
                       "</header><game name=\"Пустышка (Россия)\"><rom name=\"empty.nes\" "
                       "size=\"0\" crc=\"00000000\"/></game></datafile>";
    g_file_set_contents((dats + "/nes.xml").c_str(), dat, -1, nullptr);
    double identify_start = now();
    identify_listed_games(&gui);
    while (!identification_done(&gui))
        gtk_main_iteration_do(TRUE);
    double identify_s = now() - identify_start;
    Typing named = type_search(&gui);
    GtkEntry* entry = GTK_ENTRY(gtk_builder_get_object(gui.main_builder, "gamesearch"));
    gtk_entry_set_text(entry, "пуст");
    run_until_filled(&gui);
    int by_name = game_model_listed(gui.game_store);

    bool ok = plain.worst_handler <= kTargetMs && plain.worst_turn <= kTargetMs &&
              named.worst_handler <= kTargetMs && named.worst_turn <= kTargetMs &&
              plain.rows.back() == rows && plain.rows[2] > 0 && plain.rows[2] < rows &&
              by_name == rows;
    printf("rows: %d\n", rows);
    printf("file names alone: rows left %d, %d, %d, then %d\n", plain.rows[0], plain.rows[1],
           plain.rows[2], plain.rows[3]);
    printf(
        "  longest keystroke handler %.1f ms, longest main-loop turn %.1f ms  (target <= %.0f)\n",
        plain.worst_handler, plain.worst_turn, kTargetMs);
    printf("every game identified (%.1f s, all from reading): rows left %d, %d, %d, then %d\n",
           identify_s, named.rows[0], named.rows[1], named.rows[2], named.rows[3]);
    printf(
        "  longest keystroke handler %.1f ms, longest main-loop turn %.1f ms  (target <= %.0f)\n",
        named.worst_handler, named.worst_turn, kTargetMs);
    printf("  a game name's letters leave %d rows\n", by_name);
    printf("%s\n", ok ? "all targets met" : "TARGETS MISSED");
    fflush(stdout);
    gtk_widget_destroy(gui.main_window);
    release_state(&gui);
    return ok ? 0 : 1;
}
