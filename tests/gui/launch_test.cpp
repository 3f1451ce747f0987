// Launching the stand-in emulator from the running front-end: the arguments it receives, the
// two logs, the error dialog, the changed options after a run, the window and the buttons.
#include <gmodule.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../unit/comma_locale.h"
#include "harness.h"
#include "launch/command_line.h"
#include "launch/launch.h"
#include "launch/log.h"
#include "platform/emulator_files.h"
#include "settings_helpers.h"
#include "test_window_manager.h"

namespace {

using namespace settings_test;
using Names = std::vector<std::string>;

const char kIntro[] = "\nВыполнение mednafen с командной строкой: \n";
const char kEnd[] = "Конец выполнения.\n";
// Expected when the output file is missing, is empty or holds a single line feed, that is, when no
// line of it is quoted as the error.
const char kDefaultError[] = "Ошибка Mednafen: Смотрите stdout.txt для подробностей.";

// Gives every test a shown window with one listed and selected game, "Selected Game.nes". The
// second file, "Picked Game (E).nes", is not put in the list here, so a test that launches it must
// go through the file chooser.
class Launch : public testing::Test {
  protected:
    void SetUp() override {
        box_.prepare_emulator_files();
        box_.write_file("games/Selected Game.nes", "");
        box_.write_file("games/Picked Game (E).nes", "");
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
        // A game in the list, selected as a user would.
        list_and_select_game(gui(), game("Selected Game.nes"));
    }
    void TearDown() override {
        // Never leave a watch behind on a record that goes away.
        if (app_ && gui()->executing)
            wait_for_end();
        app_.reset();
    }

    GuiState* gui() { return app_->gui(); }
    App& app() { return *app_; }
    std::string game(const std::string& name) { return box_.root() + "/games/" + name; }

    // Emits the signal a double click or Enter gives, for the first row, which is the game listed
    // by SetUp. The path belongs to this helper and is freed after the call.
    void activate_game_row() {
        GtkTreePath* path = gtk_tree_path_new_first();
        gtk_tree_view_row_activated(GTK_TREE_VIEW(gui()->game_view), path,
                                    gtk_tree_view_get_column(GTK_TREE_VIEW(gui()->game_view), 0));
        gtk_tree_path_free(path);
    }
    // The end is noticed by the main loop, so it has to be turned, not slept through. A failed
    // ASSERT returns from this helper alone, and so TearDown still drops the App after a run that
    // did not end.
    void wait_for_end() {
        ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
    }
    // The controls that are greyed out together during a run: starting another one and both input
    // buttons.
    std::vector<GtkWidget*> run_buttons() {
        return {gui()->play_button, app().main_widget("inputbutton"),
                app().main_widget("keyinputbutton")};
    }
    void expect_buttons_sensitive(bool sensitive) {
        for (GtkWidget* button : run_buttons()) {
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(bool(gtk_widget_get_sensitive(button)), sensitive);
        }
    }

    // Outlives app_, since members are destroyed in reverse order of declaration and the App uses
    // the sandbox's files.
    Sandbox box_;
    std::unique_ptr<App> app_;
};

// The recorded arguments as the command they were given with.
LaunchCommand parse_arguments(const std::string& program, const Names& args) {
    // Reads back the layout: option and value pairs, then "-psx.dbg_level" with its value, an
    // optional "-connect", and the game last. For {"-video.fs", "1", "-psx.dbg_level", "0",
    // "-connect", "g"} the loop stops at i = 2 and args[4] is "-connect", which leaves one option,
    // connect set and the game "g".
    LaunchCommand command;
    command.program = program;
    size_t i = 0;
    // Testing i + 1 keeps the value's index in range when the list is short or has an odd length.
    // The fixed "-psx.dbg_level" pair is left out of the options, so callers see the changed ones
    // alone.
    while (i + 1 < args.size() && args[i] != "-psx.dbg_level") {
        command.options.emplace_back(args[i], args[i + 1]);
        i += 2;
    }
    if (i + 2 < args.size() && args[i + 2] == "-connect")
        command.connect = true;
    // back() on an empty vector is undefined, so a run that recorded nothing gives an empty game
    // name.
    command.game = args.empty() ? "" : args.back();
    return command;
}

TEST_F(Launch, OpenRomPassesExactlyTheChangedOptionsThenLeavesOnlyTwo) {
    // Several global pages.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app().main_widget("-video.fs")), TRUE);
    set_adjustment_value(app().main_widget("-sound.volume"), 80);
    set_adjustment_value(app().main_widget("-ffspeed"), 1.5);
    gtk_entry_set_text(GTK_ENTRY(app().main_widget("-netplay.password")), "s3cret word");
    gtk_entry_set_text(GTK_ENTRY(app().main_widget("-netplay.gamekey")), "game key");
    gtk_entry_set_text(GTK_ENTRY(app().main_widget("-filesys.path_sav")), "/home/a user/saves");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app().main_widget("connect")), TRUE);
    // The shared filter and resolution pages, for three systems.
    ASSERT_TRUE(select_system(app(), "-pcefast"));
    // A widget whose name begins with a dot is shared between systems, and the selected system
    // decides whose option it changes. The selection must therefore come before the value: here
    // ".xscale" becomes "-pce_fast.xscale".
    set_adjustment_value(app().main_widget(".xscale"), 2.5);
    ASSERT_TRUE(select_system(app(), "-nes"));
    ASSERT_TRUE(set_combo_text(app().main_widget(".videoip"), "x"));
    ASSERT_TRUE(select_system(app(), "-snesfaust"));
    ASSERT_TRUE(set_combo_text(app().main_widget(".stretch"), "full"));
    set_adjustment_value(app().main_widget(".scanlines"), -37.6);

    // The values as text: a fractional setting gets two decimals, so 1.5 becomes "1.50", while the
    // whole-number scanlines setting is cut and not rounded, so -37.6 becomes "-37". The system
    // "-pcefast" gives the prefix "-pce_fast", and "-snesfaust" gives "-snes_faust".
    const std::map<std::string, std::string> expected = {
        {"-video.fs", "1"},
        {"-sound.volume", "80"},
        {"-ffspeed", "1.50"},
        {"-netplay.password", "s3cret word"},
        {"-netplay.gamekey", "game key"},
        {"-filesys.path_sav", "/home/a user/saves"},
        {"-pce_fast.xscale", "2.50"},
        {"-nes.videoip", "x"},
        {"-snes_faust.stretch", "full"},
        {"-snes_faust.scanlines", "-37"},
    };
    const std::string picked = game("Picked Game (E).nes");
    DialogAnswerer user;
    user.choose(picked);
    gtk_menu_item_activate(GTK_MENU_ITEM(app().main_widget("imagemenuitem2")));
    EXPECT_EQ(user.titles(), Names{"Выберите ROM..."});
    wait_for_end();

    Names args = box_.last_arguments();
    LaunchCommand given = parse_arguments(gui()->bin_path, args);
    // The map makes the comparison independent of order, but it would also hide an option passed
    // twice. The size of the original list is checked for that reason.
    std::map<std::string, std::string> passed(given.options.begin(), given.options.end());
    EXPECT_EQ(passed, expected);
    EXPECT_EQ(given.options.size(), expected.size()); // each once
    // Ten options make 20 arguments, and the fixed tail adds "-psx.dbg_level", "0", "-connect" and
    // the game: 24 in total.
    ASSERT_EQ(args.size(), expected.size() * 2 + 4);
    EXPECT_EQ(Names(args.end() - 4, args.end()),
              (Names{"-psx.dbg_level", "0", "-connect", picked}));
    EXPECT_EQ(box_.emulator_runs(), 1);

    // The log shows the same arguments in the same order, each value quoted, the secrets
    // masked.
    std::string shown = "\"" + std::string(gui()->bin_path) + "\"";
    // Walks the received arguments and not the expected map, because the map is sorted by name and
    // the log has to follow the real order.
    for (size_t i = 0; i < expected.size() * 2; i += 2) {
        const bool secret = args[i] == "-netplay.password" || args[i] == "-netplay.gamekey";
        shown += " " + args[i] + " \"" + (secret ? "********" : args[i + 1]) + "\"";
    }
    shown += " -psx.dbg_level \"0\" -connect \"" + picked + "\"";
    EXPECT_EQ(shown.find("s3cret"), std::string::npos);
    EXPECT_EQ(shown.find("game key"), std::string::npos);
    std::string log = app().frontend_log();
    std::string tail = kIntro + shown + "\n" + kEnd;
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    // The emulator log is exactly the output file of this run, with nothing before or after it.
    EXPECT_EQ(app().emulator_log(), box_.read_file("emu/stdout.txt"));
    EXPECT_NE(app().emulator_log().find("Loading " + picked), std::string::npos);

    // A successful run clears the marks of the passed options but leaves these two, and "-cheats"
    // is among them although nothing here touched it.
    EXPECT_EQ(app().changed_list(), (Names{"-cheats", "-video.fs"}));
    EXPECT_EQ(value_or(app(), "ffspeed"), "1.50"); // the values stay as they were
    EXPECT_EQ(gui()->executing, 0);
    EXPECT_EQ(gui()->cfg_stale, 1);
    EXPECT_EQ(gui()->command_line, nullptr);
    expect_buttons_sensitive(true);
    // The picked file was launched; the list's game is still the selected one.
    EXPECT_EQ(gui()->rom_path, game("Selected Game.nes"));
    EXPECT_EQ(app().status_text("sbname"), " Выбранная игра: Selected Game.nes");

    // The next launch carries just the two, whatever their state.
    activate_game_row();
    wait_for_end();
    args = box_.last_arguments();
    given = parse_arguments(gui()->bin_path, args);
    passed = std::map<std::string, std::string>(given.options.begin(), given.options.end());
    EXPECT_EQ(passed, (std::map<std::string, std::string>{{"-video.fs", "1"}, {"-cheats", "1"}}));
    EXPECT_EQ(args.back(), game("Selected Game.nes"));
}

TEST_F(Launch, FailedRunsShowTheLastLineAndKeepEveryChange) {
    const struct {
        const char* control;
        const char* error;
    } cases[] = {
        {"exit=1\nprint=reading ROM\\nfatal: no such file\\n",
         "Ошибка Mednafen: fatal: no such file"},
        {"exit=3\nprint=one\\ntwo\\nunfinished", "Ошибка Mednafen: two"},
        // A run ended by a signal is named by it (launch_stop_test.cpp).
        // A common error: its meaning follows the emulator's own line.
        {"exit=255\nprint=Loading\\nUnrecognized file format.\\n",
         "Ошибка Mednafen: Unrecognized file format.\nMednafen не узнал формат файла: это не "
         "образ игры или игра системы, которую он не поддерживает."},
    };
    // Changing "-cheats" to off marks it like the other two, so three options go into each failing
    // run and must come out still marked.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app().main_widget("-cheats")), FALSE);
    set_adjustment_value(app().main_widget("-sound.volume"), 42);
    ASSERT_TRUE(select_system(app(), "-nes"));
    ASSERT_TRUE(set_combo_text(app().main_widget(".special"), "hq2x"));
    // Listed in sorted order, as changed_list() is expected to give them.
    const Names changed = {"-cheats", "-nes.special", "-sound.volume"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        box_.write_control(c.control);
        gui()->cfg_stale = 0; // as the input dialog leaves it once it has read the file again
        DialogAnswerer user;
        // Both start with values the real dialog does not have, so the checks below fail if no
        // dialog came up.
        GtkWindow* parent = nullptr;
        GtkMessageType type = GTK_MESSAGE_OTHER;
        user.then([&parent, &type](GtkDialog* dialog) {
            parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
            g_object_get(dialog, "message-type", &type, nullptr);
            gtk_dialog_response(dialog, GTK_RESPONSE_CLOSE);
        });
        activate_game_row();
        wait_for_end();
        EXPECT_EQ(user.texts(), Names{c.error});
        EXPECT_EQ(parent, GTK_WINDOW(gui()->main_window));
        EXPECT_EQ(type, GTK_MESSAGE_ERROR);
        // Three options make 6 arguments; "-psx.dbg_level", "0" and the game make 9. There is no
        // "-connect", as the switch was not turned on.
        EXPECT_EQ(box_.last_arguments().size(), changed.size() * 2 + 3);
        std::string log = app().frontend_log();
        std::string tail = std::string("***ОШИБКА***: ") + c.error + "\n" + kEnd;
        ASSERT_GE(log.size(), tail.size());
        EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
        EXPECT_EQ(app().emulator_log(), box_.read_file("emu/stdout.txt"));
        EXPECT_EQ(app().changed_list(), changed);
        EXPECT_EQ(gui()->error_text, nullptr);
        EXPECT_EQ(gui()->cfg_stale, 1); // a failed run may have saved its settings too
        expect_buttons_sensitive(true);
    }
}

TEST_F(Launch, WhatTheOutputFileHoldsAfterAFailedRun) {
    // Grows to just past 3 MiB, far beyond the 1 MiB by which the checks below tell short output
    // from long.
    std::string huge;
    for (int i = 0; huge.size() < 3 * 1024 * 1024; ++i)
        huge += "progress line " + std::to_string(i) + "\n";
    huge += "last words\n";
    const struct {
        const char* name;
        bool present;
        std::string content;
        std::string error;
    } cases[] = {
        {"missing", false, "", kDefaultError},
        {"empty", true, "", kDefaultError},
        {"one line feed", true, "only line\n", kDefaultError},
        {"three lines", true, "one\ntwo\nthree\n", "Ошибка Mednafen: three"},
        {"not UTF-8", true, "start\n\xff\xfe broken \xc3\n",
         "Ошибка Mednafen: \xef\xbf\xbd\xef\xbf\xbd broken \xef\xbf\xbd"},
        {"huge", true, huge, "Ошибка Mednafen: last words"},
    };
    // The pause keeps the child running long enough for its output file to be swapped before the
    // front-end reads it.
    box_.write_control("exit=1\nsleep_ms=300\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogAnswerer user;
        user.respond(GTK_RESPONSE_CLOSE);
        activate_game_row();
        ASSERT_EQ(gui()->executing, 1);
        // The running emulator writes into the file it was given; this one takes its place.
        std::string out = box_.emu_dir() + "/stdout.txt";
        // An unlinked file lives on for the process that has it open, so later writes of the child
        // go there. The path is then free for the content under test, or stays empty in the
        // "missing" case.
        ASSERT_EQ(unlink(out.c_str()), 0);
        if (c.present)
            box_.write_file("emu/stdout.txt", c.content);
        wait_for_end();
        EXPECT_EQ(user.texts(), Names{c.error});
        std::string shown = app().emulator_log();
        // Short output must be shown as valid UTF-8 and be empty exactly when the file was. In the
        // "not UTF-8" case the bytes ff, fe and the lone c3 each turn into one replacement
        // character.
        if (c.content.size() < 1024 * 1024) {
            EXPECT_EQ(shown.empty(), c.content.empty());
            EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr));
        } else {
            // The end of a long output, from a whole line on.
            EXPECT_LT(shown.size(), c.content.size());
            EXPECT_GT(shown.size(), 1024u * 1024u);
            // The ellipsis takes three bytes in UTF-8 and its line feed one, so the kept text
            // starts at offset 4. Finding "progress line " there shows that the cut fell between
            // two lines.
            EXPECT_EQ(shown.substr(0, 4), "…\n");
            EXPECT_EQ(shown.substr(shown.size() - 11), "last words\n");
            EXPECT_EQ(shown.compare(4, 14, "progress line "), 0);
        }
        std::string log = app().frontend_log();
        EXPECT_NE(log.find("***ОШИБКА***: " + c.error + "\n" + kEnd), std::string::npos);
    }
}

// The widget, not only the rule: with the debugger's autostep box ticked nobody connects.
TEST_F(Launch, AutostepModeLeavesConnectOffTheCommandLine) {
    // The switch is turned on first, so that its absence from the arguments can come from nothing
    // but the autostep box.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app().main_widget("connect")), TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app().main_widget("-debugger.autostepmode")),
                                 TRUE);
    activate_game_row();
    wait_for_end();
    const std::string selected = game("Selected Game.nes");
    EXPECT_EQ(box_.last_arguments(),
              (Names{"-debugger.autostepmode", "1", "-psx.dbg_level", "0", selected}));
    const std::string shown = "\"" + std::string(gui()->bin_path) +
                              "\" -debugger.autostepmode \"1\" -psx.dbg_level \"0\" \"" + selected +
                              "\"\n";
    EXPECT_NE(app().frontend_log().find(kIntro + shown), std::string::npos) << app().frontend_log();
}

TEST_F(Launch, NothingHappensWhileItRunsAndTheButtonsFollowTheRun) {
    // The pause leaves time for the attempts below to be made while the first run is still going.
    box_.write_control("sleep_ms=400\nprint=first run\\n");
    activate_game_row();
    ASSERT_EQ(gui()->executing, 1);
    ASSERT_NE(gui()->command_line, nullptr);
    EXPECT_NE(std::string(gui()->command_line).find(game("Selected Game.nes")), std::string::npos);
    expect_buttons_sensitive(false);
    std::string log = app().frontend_log();
    activate_game_row();                                // a double click or Enter on the list
    gtk_button_clicked(GTK_BUTTON(gui()->play_button)); // the button, even if reached
    GtkWidget* open = app().main_widget("imagemenuitem2");
    // Ready to pick a file should the chooser open. Whether it opens is not checked; what counts
    // is that no second run follows and the log stays the same.
    DialogAnswerer user;
    user.choose(game("Picked Game (E).nes"));
    gtk_menu_item_activate(GTK_MENU_ITEM(open));
    EXPECT_EQ(app().frontend_log(), log);
    wait_for_end();
    EXPECT_EQ(box_.emulator_runs(), 1);
    expect_buttons_sensitive(true);
    EXPECT_NE(app().emulator_log().find("first run"), std::string::npos);

    // The emulator log holds the latest run only.
    box_.write_control("print=second run\\n");
    gtk_button_clicked(GTK_BUTTON(gui()->play_button));
    wait_for_end();
    EXPECT_EQ(box_.emulator_runs(), 2);
    EXPECT_EQ(app().emulator_log().find("first run"), std::string::npos);
    EXPECT_NE(app().emulator_log().find("second run"), std::string::npos);
}

TEST_F(Launch, NoGameOrNoStartChangesNothingButTheLog) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app().main_widget("-video.fs")), TRUE);
    // Without a game: nothing at all.
    gchar* selected = gui()->rom_path;
    gui()->rom_path = nullptr;
    std::string log = app().frontend_log();
    gtk_button_clicked(GTK_BUTTON(gui()->play_button));
    EXPECT_EQ(app().frontend_log(), log);
    gui()->rom_path = selected;

    const struct {
        const char* name;
        std::function<void(Sandbox&, GuiState*)> spoil;
        const char* reason; // a part of the reason the dialog and the log give
    } cases[] = {
        {"the emulator is gone", [](Sandbox& box, GuiState*) { unlink(box.emulator().c_str()); },
         "mednafen"},
        {"the emulator cannot be executed",
         [](Sandbox& box, GuiState*) {
             unlink(box.emulator().c_str());
             box.write_file("emu/mednafen", "not a program");
             chmod(box.emulator().c_str(), 0644);
         },
         "mednafen"},
        {"its output file cannot be made",
         [](Sandbox& box, GuiState*) {
             // A folder under this name cannot be opened for writing, not even by root, whom a
             // mere change of permissions would not stop.
             unlink((box.emu_dir() + "/stdout.txt").c_str());
             g_mkdir_with_parents((box.emu_dir() + "/stdout.txt").c_str(), 0700);
         },
         "stdout.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(box_, gui());
        // Gives the emulator log some content, so that finding it empty later proves that a failed
        // start clears it too.
        print_log("output of an earlier run\n", kEmulatorLog, gui());
        std::string before = app().frontend_log();
        DialogAnswerer user;
        user.respond(GTK_RESPONSE_CLOSE);
        activate_game_row();
        std::string log_now = app().frontend_log();
        ASSERT_GT(log_now.size(), before.size());
        std::string added = log_now.substr(before.size());
        // The command line is logged before the start is tried, so the intro comes first even when
        // no process results.
        EXPECT_EQ(added.rfind(kIntro, 0), 0u);
        // The dialog and the log's last line say why, in the system's words.
        const std::string fail = "Выполнение mednafen не удалось: ";
        ASSERT_EQ(user.texts().size(), 1u);
        const std::string& text = user.texts()[0];
        EXPECT_EQ(text.rfind(fail, 0), 0u) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_GT(text.size(), fail.size() + strlen(c.reason));
        // Searching from size - 2 skips the final line feed and finds the one before the last
        // line. For "a\nbc\n", of size 5, the search from 3 finds index 1, and the text from 2 on
        // is "bc\n".
        std::string last_line = added.substr(added.rfind('\n', added.size() - 2) + 1);
        EXPECT_EQ(last_line, text + "\n");
        EXPECT_EQ(gui()->executing, 0);
        EXPECT_EQ(gui()->command_line, nullptr);
        // No emulator ran, so its settings file cannot have changed and the copy already read
        // stays valid.
        EXPECT_EQ(gui()->cfg_stale, 0);
        EXPECT_EQ(app().changed_list(), Names{"-video.fs"});
        EXPECT_EQ(app().emulator_log(), "");
        expect_buttons_sensitive(true);
        EXPECT_TRUE(gtk_widget_get_visible(gui()->main_window));
        // Put back for the next case.
        rmdir((box_.emu_dir() + "/stdout.txt").c_str());
        // True after the first two cases. A plain file may still hold the name, and symlink
        // refuses an existing one, so it is removed first; when nothing is there, unlink merely
        // fails.
        if (!is_executable_file(box_.emulator().c_str())) {
            unlink(box_.emulator().c_str());
            ASSERT_EQ(symlink(STANDIN_DIR "/mednafen", box_.emulator().c_str()), 0);
        }
    }
    EXPECT_EQ(box_.emulator_runs(), 0);
}

TEST_F(Launch, TheWindowIsLeftIconifiedOrHiddenAsChosen) {
    // Iconifying is a request to a window manager, so without one running the window would not
    // change state. The manager also counts the requests.
    TestWindowManager manager;
    ASSERT_TRUE(manager.ready());
    GtkWidget* window = gui()->main_window;
    // The GdkWindow is null until the widget is realized, hence the check before its state is
    // read.
    auto iconified = [window] {
        GdkWindow* w = gtk_widget_get_window(window);
        return w != nullptr && (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    };
    auto shown = [window, &iconified] {
        return gtk_widget_get_visible(window) && gtk_widget_get_mapped(window) && !iconified();
    };
    box_.write_control("sleep_ms=500\n");
    for (int action : {0, 1, 2}) {
        SCOPED_TRACE(action);
        gui()->launch_action = action;
        // The count carries on across the cases, so each one compares with the number taken just
        // before its launch.
        int requests = manager.iconify_requests();
        activate_game_row();
        ASSERT_EQ(gui()->executing, 1);
        switch (action) {
        case 0: // left alone
            // Handles pending events first, so that an unwanted change of the window would have
            // come through before the checks.
            flush_events();
            EXPECT_TRUE(shown());
            EXPECT_EQ(manager.iconify_requests(), requests);
            break;
        case 1:
            EXPECT_TRUE(run_until(iconified, 3000));
            EXPECT_TRUE(gtk_widget_get_visible(window));
            EXPECT_EQ(manager.iconify_requests(), requests + 1);
            break;
        case 2:
            // Hiding takes effect at once, so this is checked without waiting, unlike the
            // iconified state, which depends on an answer from the manager.
            EXPECT_FALSE(gtk_widget_get_visible(window));
            EXPECT_FALSE(gtk_widget_get_mapped(window));
            EXPECT_EQ(manager.iconify_requests(), requests);
            break;
        }
        EXPECT_EQ(gui()->executing, 1); // all the while it runs
        wait_for_end();
        // Whatever was done to the window at launch, it must be visible, mapped and not iconified
        // once the run is over.
        EXPECT_TRUE(run_until(shown, 3000));
    }
}

TEST_F(Launch, NumbersKeepTheirPointInARussianLocale) {
    // In this locale the C number functions use a comma: 1.5 would be printed as "1,50", and
    // reading "1.75" would stop at the point and give 1. The test is of no use unless the locale
    // is really active, hence the check.
    CommaLocale russian;
    ASSERT_TRUE(russian.active()) << russian.failure();
    set_adjustment_value(app().main_widget("-ffspeed"), 1.5);
    set_adjustment_value(app().main_widget("-nes.ntsc.hue"), -0.25);
    // A value read with a point is shown as that number, not cut at the point.
    g_hash_table_insert(gui()->option_values, g_strdup("nes.xscale"), g_strdup("1.75"));
    // Selecting the system is what fills the shared widgets from the stored values, so the value
    // has to be in the table by now.
    ASSERT_TRUE(select_system(app(), "-nes"));
    EXPECT_DOUBLE_EQ(adjustment_value(app().main_widget(".xscale")), 1.75);
    set_adjustment_value(app().main_widget(".yscale"), 2.25);
    activate_game_row();
    wait_for_end();
    LaunchCommand given = parse_arguments(gui()->bin_path, box_.last_arguments());
    std::map<std::string, std::string> passed(given.options.begin(), given.options.end());
    // "-nes.xscale" is missing on purpose: filling a widget from a stored value does not mark the
    // option as changed, while setting ".yscale" does.
    EXPECT_EQ(passed,
              (std::map<std::string, std::string>{
                  {"-ffspeed", "1.50"}, {"-nes.ntsc.hue", "-0.25"}, {"-nes.yscale", "2.25"}}));
    EXPECT_NE(app().frontend_log().find("-ffspeed \"1.50\""), std::string::npos);
}

// Bit 1 stands for the front-end log and bit 2 for the emulator log, so 3 addresses both and 0
// neither. Writing and clearing read the mask in the same way.
TEST(Logs, TheMaskChoosesTheBuffersWrittenAndCleared) {
    Sandbox box;
    box.prepare_emulator_files();
    App app;
    ASSERT_EQ(app.status(), 0);
    const std::string start = app.frontend_log();
    ASSERT_FALSE(start.empty());
    const struct {
        int mask;
        bool frontend, emulator;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // Copies taken before writing: the buffers keep growing from case to case, so each case is
        // compared with its own start.
        const std::string fe = app.frontend_log(), emu = app.emulator_log();
        print_log("строка\n", c.mask, app.gui());
        print_log("и ещё", c.mask, app.gui()); // texts follow one another at the end
        EXPECT_EQ(app.frontend_log(), c.frontend ? fe + "строка\nи ещё" : fe);
        EXPECT_EQ(app.emulator_log(), c.emulator ? emu + "строка\nи ещё" : emu);
    }
    print_log("\xff bad\n", 3, app.gui()); // not UTF-8: shown with a replacement character
    // The byte ff becomes the three-byte replacement character, and " bad\n" adds five more, which
    // makes the 8 bytes compared.
    EXPECT_EQ(app.emulator_log().substr(app.emulator_log().size() - 8), "\xef\xbf\xbd bad\n");

    delete_log(2, app.gui());
    EXPECT_EQ(app.emulator_log(), "");
    // Clearing the other log must leave this one alone: it still begins with the start-up text.
    EXPECT_EQ(app.frontend_log().rfind(start, 0), 0u);
    print_log("x", 2, app.gui());
    delete_log(1, app.gui());
    EXPECT_EQ(app.frontend_log(), "");
    EXPECT_EQ(app.emulator_log(), "x");
    print_log("y", 1, app.gui());
    delete_log(3, app.gui());
    EXPECT_EQ(app.frontend_log(), "");
    EXPECT_EQ(app.emulator_log(), "");
}

} // namespace
