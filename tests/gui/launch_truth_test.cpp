// What the front-end says before a launch: the next command line as the launch then passes it,
// the override files that set passed options, firmware files that are missing; and the game
// list's folder walk on its own thread.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "launch/launch.h"
#include "launch/preview.h"
#include "library/library.h"
#include "platform/folder_walk_seam.h"
#include "settings/firmware_marks.h"
#include "settings_helpers.h"
#include "shell/glib_ptr.h"

namespace {

using namespace settings_test;
using Names = std::vector<std::string>;

// The view's arguments, with the notes (the text under the "note" tag) taken out; the notes
// apart, one per line.
void read_preview(GtkWidget* window, Names* args, Names* notes) {
    // A fatal assertion in a helper leaves only the helper, so the calling test runs on with
    // whatever is in the vectors; callers check the sizes before they index.
    ASSERT_NE(window, nullptr);
    GtkWidget* view = nullptr;
    // A depth-first search with its own stack; it stops at the first text view met, so the window
    // is expected to hold one view that matters.
    std::vector<GtkWidget*> pending{window};
    while (!pending.empty() && view == nullptr) {
        GtkWidget* w = pending.back();
        pending.pop_back();
        if (GTK_IS_TEXT_VIEW(w))
            view = w;
        else if (GTK_IS_CONTAINER(w)) {
            // The list returned is the caller's to free, while the widgets in it stay owned by the
            // container, hence g_list_free and no unref.
            GList* children = gtk_container_get_children(GTK_CONTAINER(w));
            for (GList* l = children; l != nullptr; l = l->next)
                pending.push_back(GTK_WIDGET(l->data));
            g_list_free(children);
        }
    }
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(view)));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    // The lookup gives null when the buffer has no such tag; then nothing is treated as a note and
    // the whole text is read as arguments.
    GtkTextTag* note = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), "note");
    std::string plain, current_note;
    GtkTextIter iter;
    for (gtk_text_buffer_get_start_iter(buffer, &iter); !gtk_text_iter_is_end(&iter);
         gtk_text_iter_forward_char(&iter)) {
        gunichar c = gtk_text_iter_get_char(&iter);
        // g_unichar_to_utf8 writes at most six bytes and no terminator; the zeroed array supplies
        // it, so the buffer must be fresh for each character.
        char utf8[8] = {};
        g_unichar_to_utf8(c, utf8);
        // Tagged characters are tested before the newline, so a line break inside a note does not
        // end the argument line. Only an untagged newline does.
        if (note != nullptr && gtk_text_iter_has_tag(&iter, note)) {
            current_note += utf8;
            continue;
        }
        if (c == '\n') {
            // One line: the shell words of the program, of one option and its value, or of
            // one other argument; its note stands beside each of them.
            int count = 0;
            gchar** words = nullptr;
            // The parser also fails on a line with no words, so a blank line in the view fails
            // here. GLib splits the words as a shell would but expands no variables.
            ASSERT_TRUE(g_shell_parse_argv(plain.c_str(), &count, &words, nullptr)) << plain;
            EXPECT_LE(count, 2) << plain;
            if (count == 2) {
                EXPECT_EQ(words[0][0], '-') << plain;
            }
            // The note is stored once for each word, which keeps args and notes parallel: a line
            // "-video.fs 1" adds two arguments and the same note twice, so notes[i] belongs to
            // args[i].
            for (int i = 0; i < count; i++) {
                args->push_back(words[i]);
                notes->push_back(current_note);
            }
            g_strfreev(words);
            plain.clear();
            current_note.clear();
        } else {
            plain += utf8;
        }
    }
}

// Fixture with a sandboxed emulator and one selected game. The game's name holds the byte 0xE9,
// which is not valid UTF-8 there, so each test also covers names that GTK cannot show as they are.
// The sandbox is declared before the application and so outlives it.
class Truth : public testing::Test {
  protected:
    void SetUp() override {
        box_.prepare_emulator_files();
        // A hex escape takes in as many hex digits as follow it; the dot ends this one. A letter
        // from a to f straight after \xe9 would change the name.
        box_.write_file("games/Sel Game \xe9.nes", "");
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
        list_and_select_game(gui(), game());
    }
    void TearDown() override {
        // A test that stops at a failed assertion can leave the emulator running, so the run is
        // waited for before the application is destroyed. The null check covers a SetUp that
        // failed before creating it.
        if (app_ && gui()->executing)
            run_until([this] { return gui()->executing == 0; }, 10000);
        app_.reset();
    }
    GuiState* gui() { return app_->gui(); }
    std::string game() { return box_.root() + "/games/Sel Game \xe9.nes"; }
    std::string home() { return box_.emu_dir(); }

    Sandbox box_;
    std::unique_ptr<App> app_;
};

// The option's name carries no module, so several module files could set it. The same .nes game is
// run twice: first only lynx.cfg sets the volume, which must give no warning, then nes.cfg does,
// which must give one. The silent case goes first, while no warning can be in the log yet.
TEST_F(Truth, AnOptionOfNoModuleIsJudgedByTheGamesModuleNotTheSelectedSystem) {
    // The window shows another system; the emulator loads the .nes game with its NES module.
    ASSERT_TRUE(select_system(*app_, "-lynx"));
    box_.write_file("emu/lynx.cfg", "sound.volume 10\n");
    gtk_range_set_value(GTK_RANGE(app_->main_widget("-sound.volume")), 42);
    play_exec(nullptr, gui());
    // The launch goes on after play_exec returns; run_until turns the main loop until executing
    // drops back to 0. The log is complete enough to check only after that.
    ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
    EXPECT_EQ(app_->frontend_log().find("Настройка -sound.volume будет заменена"),
              std::string::npos)
        << app_->frontend_log();

    box_.write_file("emu/nes.cfg", "sound.volume 50\n");
    // The value differs from the 42 set before, because GTK reports no change when a range is set
    // to the value it already has, and an option is passed again only after a new change.
    gtk_range_set_value(GTK_RANGE(app_->main_widget("-sound.volume")), 43);
    play_exec(nullptr, gui());
    ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
    EXPECT_NE(app_->frontend_log().find("Настройка -sound.volume будет заменена значением из " +
                                        home() + "/nes.cfg.\n"),
              std::string::npos)
        << app_->frontend_log();
}

TEST_F(Truth, ThePreviewShowsExactlyWhatTheLaunchPassesWithOriginsAndOverrides) {
    // The expected paths below are built from home(), so they can match only if the front-end uses
    // the sandbox's folder as the emulator's home.
    ASSERT_STREQ(gui()->emulator_home, home().c_str());
    box_.write_file("emu/nes.cfg", ";a comment\nnes.videoip 1\n");
    // The per-game file is named after the full file name of the game, extension included, with
    // .cfg added. It sets 0 while the window asks for fullscreen, so the passed option is
    // overridden.
    box_.write_file("emu/pgconfig/Sel Game \xe9.nes.cfg", "video.fs 0\n");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app_->main_widget("-video.fs")), TRUE);
    gtk_entry_set_text(GTK_ENTRY(app_->main_widget("-netplay.password")), "s3cret");
    ASSERT_TRUE(select_system(*app_, "-nes"));
    // The widget has no module in its name; it stands for the system being shown. With "-nes"
    // selected the launch passes it as -nes.videoip, the name looked for further down.
    ASSERT_TRUE(set_combo_text(app_->main_widget(".videoip"), "x"));
    // The page shown again: the override is judged and said in the tooltip.
    ASSERT_TRUE(select_system(*app_, "-nes"));
    g_autofree gchar* tip = gtk_widget_get_tooltip_text(app_->main_widget(".videoip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(std::string(tip).find(home() + "/nes.cfg"), std::string::npos) << tip;

    // The count is taken before the preview is opened, so that a preview which started the
    // emulator, even briefly, would show as a difference.
    int runs = box_.emulator_runs();
    gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("commandlinemenu")));
    Names shown, notes;
    read_preview(command_preview_window(gui()), &shown, &notes);
    EXPECT_EQ(box_.emulator_runs(), runs); // nothing started
    ASSERT_GE(shown.size(), 4u);

    // The preview has to be read before this launch: a finished run uses up the changed options,
    // and a preview taken afterwards would describe a different command.
    play_exec(nullptr, gui());
    ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
    Names passed = box_.last_arguments();
    // The view begins with the program, which last_arguments() leaves out. So passed[i] stands
    // beside shown[i + 1], and passed[0] beside shown[1].
    ASSERT_EQ(shown.size(), passed.size() + 1);
    EXPECT_EQ(shown[0], gui()->bin_path);
    for (size_t i = 0; i < passed.size(); ++i) {
        // The value is recognised by the word before it. The emulator must get the real password
        // while the view shows only the mask.
        if (i > 0 && passed[i - 1] == "-netplay.password") {
            EXPECT_EQ(passed[i], "s3cret");
            EXPECT_EQ(shown[i + 1], "********");
        } else {
            // The view shows text: bytes of a name that are not UTF-8 are replaced there.
            g_autofree gchar* text = g_utf8_make_valid(passed[i].c_str(), -1);
            EXPECT_EQ(shown[i + 1], text) << i;
        }
    }
    // Starts after the program and stops before the last word. An option's name and value share a
    // note, so looking at the name is enough.
    for (size_t i = 1; i + 1 < shown.size(); ++i) {
        const std::string& name = shown[i];
        if (name == "-video.fs") {
            EXPECT_NE(notes[i].find("изменено в этом сеансе"), std::string::npos);
            EXPECT_NE(notes[i].find("pgconfig/Sel Game"), std::string::npos) << notes[i];
        } else if (name == "-nes.videoip") {
            EXPECT_NE(notes[i].find(home() + "/nes.cfg"), std::string::npos) << notes[i];
        } else if (name == "-netplay.password") {
            // No override file here sets the password, so its note must not speak of a
            // replacement.
            EXPECT_EQ(notes[i].find("заменит"), std::string::npos);
        }
    }
    std::string log = app_->frontend_log();
    size_t nes_line =
        log.find("Настройка -nes.videoip будет заменена значением из " + home() + "/nes.cfg.\n");
    EXPECT_NE(nes_line, std::string::npos) << log;
    // The warning has to stand in the log ahead of the line that closes the run.
    EXPECT_LT(nes_line, log.find("Конец выполнения."));
    EXPECT_NE(log.find("Настройка -video.fs будет заменена значением из " + home() +
                       "/pgconfig/Sel Game"),
              std::string::npos);
    EXPECT_EQ(log.find("Настройка -netplay.password"), std::string::npos);

    // After the run only the two options passed after every run are left, and say so.
    gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("commandlinemenu")));
    // read_preview appends to the vectors, so words left from the first reading would be counted
    // again.
    shown.clear();
    notes.clear();
    read_preview(command_preview_window(gui()), &shown, &notes);
    ASSERT_EQ(shown.size(), 1u + 4 + 2 + 1);
    EXPECT_NE(notes[1].find("после каждого успешного запуска"), std::string::npos) << notes[1];
}

// "Копировать" puts the whole command on the clipboard as one shell line; the shell reads back
// the launch's own arguments, with the secrets masked.
TEST_F(Truth, TheCopiedLineIsTheLaunchsArgumentsWithSecretsMasked) {
    // The apostrophe and the space test the quoting: the value must come back from the shell
    // parser as one word, or the words after it would shift against the launch's arguments.
    gtk_entry_set_text(GTK_ENTRY(app_->main_widget("-netplay.password")), "it's s3cret");
    gtk_entry_set_text(GTK_ENTRY(app_->main_widget("-netplay.nick")), "Ива́н $HOME");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app_->main_widget("-video.fs")), TRUE);
    gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("commandlinemenu")));
    GtkWidget* window = command_preview_window(gui());
    ASSERT_NE(window, nullptr);
    GtkClipboard* clipboard = gtk_widget_get_clipboard(window, GDK_SELECTION_CLIPBOARD);
    // Emptied first, so that text left on the clipboard earlier cannot pass for the copied line.
    gtk_clipboard_set_text(clipboard, "", -1);
    gtk_dialog_response(GTK_DIALOG(window), 1); // the "Копировать" button's response
    EXPECT_EQ(command_preview_window(gui()), window); // the view stays open
    // Turns the main loop until the clipboard answers; the string returned belongs to the caller.
    g_autofree gchar* copied = gtk_clipboard_wait_for_text(clipboard);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(strchr(copied, '\n'), nullptr);
    int count = 0;
    gchar** words = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(copied, &count, &words, nullptr)) << copied;

    // Launched only after the copy, since the run changes which options are due to be passed.
    play_exec(nullptr, gui());
    ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
    Names passed = box_.last_arguments();
    // The copied line starts with the program, so it is put in front here too and both lists can
    // be compared at the same index.
    passed.insert(passed.begin(), gui()->bin_path);
    ASSERT_EQ(size_t(count), passed.size()) << copied;
    for (size_t i = 0; i < passed.size(); ++i) {
        if (i > 0 && passed[i - 1] == "-netplay.password") {
            EXPECT_STREQ(words[i], "********");
            EXPECT_EQ(passed[i], "it's s3cret");
        } else {
            g_autofree gchar* text = g_utf8_make_valid(passed[i].c_str(), -1);
            EXPECT_STREQ(words[i], text) << i;
        }
    }
    // Checked on the raw line as well as by words, so the secret cannot stand anywhere in it, in a
    // quoted form or otherwise.
    EXPECT_EQ(std::string(copied).find("s3cret"), std::string::npos);
    g_strfreev(words);
    gtk_widget_destroy(window);
}

TEST_F(Truth, NoSelectedGameMeansNothingToShow) {
    // Only the stored path is cleared. The menu item must still open a window, with an empty
    // command and without a run.
    replace_string(gui()->rom_path, nullptr);
    EXPECT_TRUE(command_preview(gui()).empty());
    int runs = box_.emulator_runs();
    gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("commandlinemenu")));
    EXPECT_NE(command_preview_window(gui()), nullptr);
    EXPECT_EQ(box_.emulator_runs(), runs);
}

// Follows the marks through the ways a firmware file can come and go: a missing default, a file
// picked in the dialog, paths that are not regular files, and a default file that appears before a
// run.
TEST_F(Truth, FirmwareWarningsFollowTheFiles) {
    ASSERT_TRUE(select_system(*app_, "-psx"));
    GtkWidget* eu = app_->system_widget("-psx.bios_eu");
    GtkWidget* mark = firmware_mark(eu);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(mark)); // a fresh home has no firmware
    g_autofree gchar* tip = gtk_widget_get_tooltip_text(mark);
    // The tooltip names the full path at which the default file was looked for.
    EXPECT_NE(std::string(tip).find(home() + "/firmware/scph5502.bin"), std::string::npos) << tip;
    EXPECT_TRUE(gtk_widget_get_visible(firmware_mark(app_->system_widget("-psx.bios_jp"))));

    // A file picked in the chooser is judged at once.
    box_.write_file("bios/eu.bin", "bios");
    // The answer has to be prepared before the click, because the click's handler opens the dialog
    // and done() is checked as soon as the click returns.
    DialogAnswerer user;
    user.choose(box_.root() + "/bios/eu.bin");
    gtk_button_clicked(GTK_BUTTON(app_->system_widget("button10")));
    EXPECT_TRUE(user.done());
    EXPECT_FALSE(gtk_widget_get_visible(mark));

    // A folder, a FIFO and a dangling link are not firmware.
    g_mkdir_with_parents((box_.root() + "/bios/dir.bin").c_str(), 0700);
    // Opening a FIFO for reading can block until a writer comes, so a check that opened the file
    // rather than asking for its type could hang the window here.
    ASSERT_EQ(mkfifo((box_.root() + "/bios/fifo.bin").c_str(), 0600), 0);
    // The target is relative to the link's own folder, where nothing named "gone" exists.
    ASSERT_EQ(symlink("gone", (box_.root() + "/bios/link.bin").c_str()), 0);
    for (const char* name : {"dir.bin", "fifo.bin", "link.bin"}) {
        // The mark was hidden by the good file just before, so the folder must bring it back at
        // once, and the other two must not hide it again.
        gtk_entry_set_text(GTK_ENTRY(eu), (box_.root() + "/bios/" + name).c_str());
        EXPECT_TRUE(gtk_widget_get_visible(mark)) << name;
    }

    // Firmware that appears in the emulator's folder is found after the next run.
    box_.write_file("emu/firmware/scph5500.bin", "bios");
    play_exec(nullptr, gui());
    ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
    EXPECT_FALSE(gtk_widget_get_visible(firmware_mark(app_->system_widget("-psx.bios_jp"))));
    // No file was written for this region, so its mark must stay: the judgement after a run is
    // made for each entry by itself.
    EXPECT_TRUE(gtk_widget_get_visible(firmware_mark(app_->system_widget("-psx.bios_na"))));
}

TEST_F(Truth, NotesAreJudgedAgainWhenTheGameOrAFolderOptionChanges) {
    // The firmware folder changed on the paths page: the marks follow without another system
    // being selected.
    ASSERT_TRUE(select_system(*app_, "-psx"));
    GtkWidget* eu = firmware_mark(app_->system_widget("-psx.bios_eu"));
    GtkWidget* jp = firmware_mark(app_->system_widget("-psx.bios_jp"));
    ASSERT_NE(eu, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(eu));
    // Only the European file is put in the new folder. That separates the two marks: one must go,
    // while the other stays and names the new path.
    box_.write_file("fw/scph5502.bin", "bios");
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->main_widget("notebook1")), 1);
    gtk_entry_set_text(GTK_ENTRY(app_->main_widget("-filesys.path_firmware")),
                       (box_.root() + "/fw").c_str());
    EXPECT_FALSE(gtk_widget_get_visible(eu)); // at once, the paths page still shown
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->main_widget("notebook1")), 2);
    EXPECT_FALSE(gtk_widget_get_visible(eu));
    ASSERT_TRUE(gtk_widget_get_visible(jp));
    g_autofree gchar* jp_tip = gtk_widget_get_tooltip_text(jp);
    EXPECT_NE(std::string(jp_tip).find(box_.root() + "/fw/scph5500.bin"), std::string::npos)
        << jp_tip;
    // Firmware put there meanwhile is seen when the page is shown again.
    box_.write_file("fw/scph5500.bin", "bios");
    // Leaving the page and returning is needed because GTK signals no page switch when the page
    // already shown is set again.
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->main_widget("notebook1")), 0);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app_->main_widget("notebook1")), 2);
    EXPECT_FALSE(gtk_widget_get_visible(jp));

    // The override tooltips follow the selected game; a module's option is overridden only
    // by the files of the module that loads the game.
    box_.write_file("emu/pgconfig/Sel Game \xe9.nes.cfg", "nes.videoip 1\n");
    box_.write_file("emu/pgconfig/Sel Game \xe9.gb.cfg", "nes.videoip 1\n");
    ASSERT_TRUE(select_system(*app_, "-nes"));
    // Reads the tooltip anew at each call, as it is replaced when another game is selected. No
    // tooltip at all counts as no override.
    auto names_override = [this] {
        g_autofree gchar* tip = gtk_widget_get_tooltip_text(app_->main_widget(".videoip"));
        return tip != nullptr && std::string(tip).find("pgconfig/Sel Game") != std::string::npos;
    };
    EXPECT_TRUE(names_override());
    const struct {
        const char* game;
        // The first game has a file but the wrong module, the second has the right module but no
        // file. The third returns to the starting game, to show that the tooltip also comes back.
        bool overridden;
    } games[] = {{"Sel Game \xe9.gb", false}, {"Other.nes", false}, {"Sel Game \xe9.nes", true}};
    for (const auto& g : games) {
        SCOPED_TRACE(g.game);
        box_.write_file(std::string("games/") + g.game, "");
        list_and_select_game(gui(), box_.root() + "/games/" + g.game);
        EXPECT_EQ(names_override(), g.overridden);
    }
    // The launch's log says the same: a NES option and a Game Boy game.
    set_combo_text(app_->main_widget(".videoip"), "x");
    list_and_select_game(gui(), box_.root() + "/games/Sel Game \xe9.gb");
    play_exec(nullptr, gui());
    ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
    EXPECT_EQ(app_->frontend_log().find("Настройка -nes.videoip будет заменена"), std::string::npos)
        << app_->frontend_log();
}

// A slow file system: each folder entered takes a while.
std::atomic<int> folders_entered{0};
// Called from the walk's threads, hence the atomic counter. The folder is counted before the
// sleep, so a walk cancelled meanwhile has still counted it.
void slow_folder(const std::string&) {
    folders_entered.fetch_add(1);
    g_usleep(20 * 1000);
}

// Fixture whose recursive walk lasts long enough to be watched, cancelled or cut off. The hook is
// set before the application exists and cleared after it is gone, so no walking thread can meet it
// changing.
class SlowWalk : public testing::Test {
  protected:
    void SetUp() override {
        box_.prepare_emulator_files();
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < 3; ++i)
                box_.write_file("slow/d" + std::to_string(f) + "/g" + std::to_string(i) + ".nes",
                                "");
        box_.write_file("fast/only.nes", "");
        // The counter is shared by the tests in this process, so each starts it again from zero.
        folders_entered = 0;
        folder_entered_hook = slow_folder;
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
        gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("recursivemenu")));
    }
    void TearDown() override {
        app_.reset();
        folder_entered_hook = nullptr;
    }
    GuiState* gui() { return app_->gui(); }
    int rows() {
        // A null parent asks for the number of top-level rows.
        return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(gui()->game_store), nullptr);
    }
    // With the chosen folder itself a walk enters 161 folders at 20 ms each, about 3.2 s of
    // sleeping, or 0.8 s when split over four threads.
    static constexpr int kFolders = 160; // 0.8 s of walking by four threads

    Sandbox box_;
    std::unique_ptr<App> app_;
};

TEST_F(SlowWalk, TheStatusBarCountsWhileTheWindowAnswers) {
    // Adding the folder also selects it, which starts the walk. The status is read before the main
    // loop turns again, so the count must still be 0.
    add_combo(GTK_COMBO_BOX(gui()->folder_combo), (box_.root() + "/slow").c_str());
    EXPECT_TRUE(folder_walk_running(gui()));
    const std::string counting = " Просмотрено файлов: ";
    EXPECT_EQ(app_->status_text("sbname"), counting + "0");
    // The count grows while the walk runs; the main loop keeps turning meanwhile.
    ASSERT_TRUE(run_until([&] {
        std::string text = app_->status_text("sbname");
        return text.compare(0, counting.size(), counting) == 0 && text != counting + "0";
    }));
    // Proves that the count seen was an interim one and not the result of a finished walk.
    EXPECT_TRUE(folder_walk_running(gui()));
    ASSERT_TRUE(wait_for_walk(gui(), 10000));
    EXPECT_EQ(rows(), kFolders * 3);
    EXPECT_EQ(app_->status_text("sbnumber"), " Игр в списке: " + std::to_string(kFolders * 3));
    // The same three names occur in each of the 160 folders; the first row after sorting is one of
    // the g0.nes files.
    EXPECT_EQ(app_->status_text("sbname"), " Выбранная игра: g0.nes");
    EXPECT_EQ(folder_walk_threads(gui()), 0u);
}

TEST_F(SlowWalk, AnotherChoiceCancelsTheWalkAndOnlyTheLastOneShows) {
    GtkComboBox* combo = GTK_COMBO_BOX(gui()->folder_combo);
    add_combo(combo, (box_.root() + "/slow").c_str());
    // The newest folder goes to the front, so "fast" is now index 0 and "slow" index 1. Selecting
    // it already cancels the walk just started.
    add_combo(combo, (box_.root() + "/fast").c_str());
    // Many changes in a row: each cancels the one before.
    for (int i = 0; i < 20; ++i) {
        // Odd values of i choose "slow" and the "radiomenuall" filter, even ones "fast" and
        // "radiomenucue". The last value, 19, leaves the "radiomenuall" filter on for the final
        // choice.
        gtk_combo_box_set_active(combo, i % 2);
        gtk_menu_item_activate(
            GTK_MENU_ITEM(app_->main_widget(i % 2 ? "radiomenuall" : "radiomenucue")));
    }
    gtk_combo_box_set_active(combo, 0); // "fast"
    ASSERT_TRUE(wait_for_walk(gui()));
    // The last walk can be done while cancelled threads are still ending. Only when they are gone
    // and their queued events are handled does a single row prove that nothing stale was added.
    ASSERT_TRUE(run_until([&] { return folder_walk_threads(gui()) == 0; }, 10000));
    flush_events();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(app_->status_text("sbname"), " Выбранная игра: only.nes");
    // Every cancelled walk stopped early rather than walking its whole tree.
    EXPECT_LT(folders_entered.load(), 11 * (kFolders + 1));
}

TEST_F(SlowWalk, QuittingDuringAWalkEndsItsThreadFirst) {
    add_combo(GTK_COMBO_BOX(gui()->folder_combo), (box_.root() + "/slow").c_str());
    // The second folder entered shows that the walk is well under way before the application
    // quits.
    ASSERT_TRUE(run_until([&] { return folders_entered.load() >= 2; }));
    EXPECT_EQ(app_->quit(), 0);
    // Read after quit() has returned, when the walk should have ended; a thread still running
    // would raise the count during the loop below.
    int entered = folders_entered.load();
    EXPECT_LT(entered, kFolders + 1);
    // Nothing runs on after the release.
    for (int i = 0; i < 5; ++i)
        flush_events();
    EXPECT_EQ(folders_entered.load(), entered);
}

// A walk held before its second folder, once the files of the chosen folder itself are found.
std::atomic<bool> holding{false};
std::atomic<int> held_entered{0};
void held_folder(const std::string&) {
    // fetch_add returns the value before the addition: the first folder gets 0 and passes, the
    // second gets 1 and waits, as do later ones, until holding is cleared.
    if (held_entered.fetch_add(1) >= 1)
        while (holding.load())
            g_usleep(1000);
}

// Fixture that stops a walk at a known point, so that a test can act in the middle of it without
// relying on timing. SetUp ends with 2000 files found and the walk held at the subfolder.
class HeldWalk : public testing::Test {
  protected:
    void SetUp() override {
        box_.prepare_emulator_files();
        // Starting at 10000 keeps the numbers at five digits, from g10000 to g11999, so sorting by
        // name gives the same order as sorting by number.
        for (int i = 0; i < kFiles; ++i)
            box_.write_file("many/g" + std::to_string(10000 + i) + ".nes", "");
        box_.write_file("many/sub/last.nes", "");
        // Counter and flag are set before the folder is added; otherwise the walk could pass the
        // second folder without being held.
        held_entered = 0;
        holding = true;
        folder_entered_hook = held_folder;
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
        gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("recursivemenu")));
        add_combo(combo(), (box_.root() + "/many").c_str());
        ASSERT_TRUE(run_until([] { return held_entered.load() >= 2; }));
        EXPECT_TRUE(folder_walk_running(gui()));
    }
    void TearDown() override {
        // Must come first: destroying the application waits for the walk's thread, and a thread
        // still held would never end.
        holding = false;
        app_.reset();
        folder_entered_hook = nullptr;
    }
    GuiState* gui() { return app_->gui(); }
    GtkComboBox* combo() { return GTK_COMBO_BOX(gui()->folder_combo); }
    GtkTreeView* view() { return GTK_TREE_VIEW(gui()->game_view); }
    int rows() {
        return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(gui()->game_store), nullptr);
    }
    std::string row_name(int row) {
        GtkTreeIter iter;
        gchar* name = nullptr;
        // A row that does not exist yields an empty name. The string from the model is a copy, so
        // it is freed after being taken over.
        if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(gui()->game_store), &iter, nullptr, row))
            gtk_tree_model_get(GTK_TREE_MODEL(gui()->game_store), &iter, 0, &name, -1);
        std::string out = name != nullptr ? name : "";
        g_free(name);
        return out;
    }
    static constexpr int kFiles = 2000;

    Sandbox box_;
    std::unique_ptr<App> app_;
};

TEST_F(HeldWalk, TheHeaderClickedMeanwhileSetsTheDirectionOfTheWholeList) {
    // Acts as a click on the header while the walk is held. The direction must then apply to the
    // rows already found and to those still to come.
    gtk_tree_view_column_clicked(gui()->game_column);
    holding = false;
    ASSERT_TRUE(wait_for_walk(gui()));
    ASSERT_EQ(rows(), kFiles + 1);
    // The view must be showing the store itself once the walk is over.
    EXPECT_EQ(gtk_tree_view_get_model(view()), GTK_TREE_MODEL(gui()->game_store));
    // Z to A over every row.
    EXPECT_EQ(row_name(0), "last.nes");
    // "last.nes" sorts after the g names and so leads the reversed list. Row 1 then holds 12000 -
    // 1, g11999.nes, and row 2000 holds g10000.nes.
    for (int row = 1; row <= kFiles; ++row)
        ASSERT_EQ(row_name(row), "g" + std::to_string(10000 + kFiles - row) + ".nes") << row;
    EXPECT_EQ(app_->status_text("sbname"), " Выбранная игра: last.nes");
    EXPECT_EQ(app_->status_text("sbnumber"), " Игр в списке: " + std::to_string(kFiles + 1));
    // And back.
    gtk_tree_view_column_clicked(gui()->game_column);
    EXPECT_EQ(row_name(0), "g10000.nes");
    EXPECT_EQ(row_name(kFiles), "last.nes");
}

TEST_F(HeldWalk, NoFolderLeftMeanwhileEmptiesTheList) {
    // Index -1 leaves the combo without a choice. The walk counts as stopped at once, although its
    // thread is still held in the hook.
    gtk_combo_box_set_active(combo(), -1);
    EXPECT_FALSE(folder_walk_running(gui()));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(gtk_tree_view_get_model(view()), GTK_TREE_MODEL(gui()->game_store));
    // The cancelled thread can only notice and end after its release; waiting for it and then
    // flushing the events gives any late rows the chance to appear before the last check.
    holding = false;
    ASSERT_TRUE(run_until([this] { return folder_walk_threads(gui()) == 0; }));
    flush_events();
    EXPECT_EQ(rows(), 0); // nothing more of the cancelled walk is listed
}

} // namespace
