// Games identified by their checksums in the real main window: the "Название" column, the
// status bar texts, the DAT folder preference, a restart from the cache, and the module an
// identified disc image's override files are judged by.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gdk/gdkkeysyms.h>

#include "../unit/byte_pattern.h"
#include "harness.h"
#include "launch/launch.h"
#include "library/identify_view.h"
#include "library/library.h"

namespace {

std::string fixture(const char* name) {
    gchar* text = nullptr;
    gsize length = 0;
    std::string path = std::string(FIXTURE_DIR) + "/dat/" + name;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr))
        return "";
    std::string out(text, length);
    g_free(text);
    return out;
}

std::string default_dats() {
    return std::string(g_get_user_data_dir()) + "/rovena/dat";
}

class Identified : public testing::Test {
  protected:
    Identified() : box_(make_box()) {}
    static Sandbox* make_box() {
        Sandbox* box = new Sandbox;
        box->prepare_emulator_files();
        return box;
    }
    void SetUp() override {
        put_dat(default_dats(), "nes.xml");
        put_dat(default_dats(), "psx.dat");
        box_->write_file("roms/alpha.nes",
                         std::string("NES\x1a", 4) + std::string(12, '\0') + pattern(40960, 1));
        box_->write_file("roms/Beta Racer (Europe).nes", pattern(8192, 8));
        box_->write_file("roms/zzz.nes", pattern(100, 9));
        box_->write_file("roms/one.bin", pattern(2352 * 10, 5));
        box_->write_file("roms/two.bin", pattern(2352 * 6, 6));
        box_->write_file("roms/disc.cue", "FILE \"one.bin\" BINARY\nFILE \"two.bin\" BINARY\n");
        start();
    }
    void put_dat(const std::string& folder, const char* name) {
        g_mkdir_with_parents(folder.c_str(), 0700);
        std::string text = fixture(name);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(g_file_set_contents((folder + "/" + name).c_str(), text.data(),
                                        gssize(text.size()), nullptr));
    }
    void start() {
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
    }
    void restart() {
        EXPECT_EQ(app_->quit(), 0);
        app_.reset();
        start();
    }
    GuiState* gui() { return app_->gui(); }
    std::string path(const std::string& relative) { return box_->root() + "/" + relative; }

    // Lists the folder in the ROM filter mode and waits until every game is looked at.
    void list(const std::string& relative) {
        gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("radiomenucue")));
        add_combo(GTK_COMBO_BOX(gui()->folder_combo), path(relative).c_str());
        ASSERT_TRUE(wait_for_walk(gui()));
        ASSERT_TRUE(run_until([&] { return identified_all(); }, 10000)) << count_text();
    }
    bool identified_all() {
        std::string text = count_text();
        return text.find("Опознано: ") != std::string::npos && int(titles().size()) == rows() &&
               !titles_pending();
    }
    int rows() {
        return gtk_tree_model_iter_n_children(
            gtk_tree_view_get_model(GTK_TREE_VIEW(gui()->game_view)), nullptr);
    }
    // The "Название" cell of every row, as the view draws it.
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        GtkTreeViewColumn* column = GTK_TREE_VIEW_COLUMN(
            gtk_builder_get_object(gui()->main_builder, "treeviewcolumn_title"));
        GObject* cell = gtk_builder_get_object(gui()->main_builder, "cellrenderertext_title");
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(gui()->game_view));
        GtkTreeIter iter;
        for (bool more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter)) {
            gtk_tree_view_column_cell_set_cell_data(column, model, &iter, FALSE, FALSE);
            gchar* text = nullptr;
            g_object_get(cell, "text", &text, nullptr);
            out.push_back(text != nullptr ? text : "");
            g_free(text);
        }
        return out;
    }
    // A game not looked at yet has no status; every one has once the work is done.
    bool titles_pending() {
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(gui()->game_view));
        GtkTreeIter iter;
        for (bool more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter)) {
            gchar* file = nullptr;
            gtk_tree_model_get(model, &iter, 1, &file, -1);
            bool known = game_identity(gui(), file) != nullptr;
            g_free(file);
            if (!known)
                return true;
        }
        return false;
    }
    std::string count_text() { return app_->status_text("sbnumber"); }
    std::string game_text() { return app_->status_text("sbname"); }
    void select(int row) { select_game_row(gui(), row); }

    std::unique_ptr<Sandbox> box_;
    std::unique_ptr<App> app_;
};

TEST_F(Identified, NamesShowBesideTheFilesAndTheStatusBarSaysWhatIsKnown) {
    GtkTreeViewColumn* title =
        GTK_TREE_VIEW_COLUMN(gtk_builder_get_object(gui()->main_builder, "treeviewcolumn_title"));
    EXPECT_STREQ(gtk_tree_view_column_get_title(title), "Название");
    EXPECT_EQ(gtk_tree_view_get_column(GTK_TREE_VIEW(gui()->game_view), 1), title);

    list("roms");
    // Rows A to Z: the bad dump, the headered NES file, the CUE sheet and its two tracks (each
    // one of the disc's), zzz.
    EXPECT_EQ(titles(), (std::vector<std::string>{"", "Alpha Quest (USA)", "Gamma Disc (Japan)",
                                                  "Gamma Disc (Japan)", "Gamma Disc (Japan)", ""}));
    EXPECT_EQ(count_text(), " Игр в списке: 6   Опознано: 4 из 6");

    struct Case {
        int row;
        const char* text;
    } cases[] = {
        {0, " Выбранная игра: Beta Racer (Europe).nes — Не совпадает с базой: Бета Гонки (Россия)"},
        {2, " Выбранная игра: disc.cue — Опознана: Gamma Disc (Japan) (Sony - PlayStation)"},
        {1, " Выбранная игра: alpha.nes — Опознана: Alpha Quest (USA) (Nintendo - Nintendo "
            "Entertainment System (Headerless) (20240101-000000))"},
        {5, " Выбранная игра: zzz.nes — Не опознана"},
    };
    for (const Case& c : cases) {
        select(c.row);
        EXPECT_EQ(game_text(), c.text);
    }

    // The module of the system a CD image was identified as, for its override files.
    EXPECT_EQ(override_context(gui(), path("roms/disc.cue").c_str()).game_module, "psx");
    EXPECT_EQ(override_context(gui(), path("roms/zzz.nes").c_str()).game_module, "nes");
    EXPECT_EQ(override_context(gui(), path("roms/one.bin").c_str()).game_module, "psx");
    EXPECT_EQ(override_context(gui(), path("roms/Beta Racer (Europe).nes").c_str()).game_module,
              "nes");
    EXPECT_EQ(override_context(gui(), path("roms/unlisted.bin").c_str()).game_module, "");
    flush_events(); // drawn without a warning
}

TEST_F(Identified, ARestartShowsTheNamesWithoutReadingTheFiles) {
    list("roms");
    ASSERT_EQ(titles()[1], "Alpha Quest (USA)");
    // Another content of the same size and time: only a reader would notice.
    struct stat st;
    ASSERT_EQ(stat(path("roms/alpha.nes").c_str(), &st), 0);
    box_->write_file("roms/alpha.nes", pattern(40976, 3));
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path("roms/alpha.nes").c_str(), times, 0), 0);
    restart();
    // The last folder is listed again at start-up.
    ASSERT_TRUE(wait_for_walk(gui()));
    ASSERT_TRUE(run_until([&] { return identified_all(); }, 10000)) << count_text();
    EXPECT_EQ(titles()[1], "Alpha Quest (USA)");
}

TEST_F(Identified, TheDatFolderIsChosenInThePreferencesAndRemembered) {
    list("roms");
    EXPECT_EQ(count_text(), " Игр в списке: 6   Опознано: 4 из 6");
    // The dialog shows the folder in use.
    gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("Preferences")));
    GtkWidget* chooser = app_->settings_widget("datfolder");
    ASSERT_TRUE(GTK_IS_FILE_CHOOSER_BUTTON(chooser));
    EXPECT_STREQ(dat_folder(gui()), default_dats().c_str());

    // A folder with the NES DAT alone: the disc is no longer known.
    put_dat(path("mydats"), "nes.xml");
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), path("mydats").c_str());
    ASSERT_TRUE(run_until([&] {
        g_autofree gchar* shown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser));
        return shown != nullptr && path("mydats") == shown;
    }));
    g_signal_emit_by_name(chooser, "file-set");
    EXPECT_STREQ(dat_folder(gui()), path("mydats").c_str());
    ASSERT_TRUE(run_until(
        [&] { return count_text() == " Игр в списке: 6   Опознано: 1 из 6" && !titles_pending(); },
        10000))
        << count_text();
    EXPECT_EQ(titles()[2], "");
    gtk_widget_hide(gui()->prefs_dialog);

    restart();
    EXPECT_STREQ(dat_folder(gui()), path("mydats").c_str());
    g_autofree gchar* prefs = nullptr;
    ASSERT_TRUE(g_file_get_contents(box_->prefs_file().c_str(), &prefs, nullptr, nullptr));
    EXPECT_NE(std::string(prefs).find("Dat Folder=" + path("mydats") + "\n"), std::string::npos);
}

TEST_F(Identified, WithoutDatFilesNothingIsSaidOrRead) {
    std::string dats = default_dats();
    unlink((dats + "/nes.xml").c_str());
    unlink((dats + "/psx.dat").c_str());
    gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("radiomenucue")));
    add_combo(GTK_COMBO_BOX(gui()->folder_combo), path("roms").c_str());
    ASSERT_TRUE(wait_for_walk(gui()));
    flush_events();
    EXPECT_EQ(count_text(), " Игр в списке: 6");
    EXPECT_EQ(game_text(), " Выбранная игра: Beta Racer (Europe).nes");
    EXPECT_EQ(titles(), std::vector<std::string>(6, ""));
    struct stat st;
    EXPECT_NE(stat((std::string(g_get_user_cache_dir()) + "/rovena/identify.cache").c_str(), &st),
              0);
}

} // namespace

namespace {

// The shown file names, as the list draws them.
std::vector<std::string> shown_names(GuiState* gui) {
    return text_column(gtk_tree_view_get_model(GTK_TREE_VIEW(gui->game_view)), 0);
}

TEST_F(Identified, TheSearchLeavesTheRowsWhoseFileOrGameNameHoldsTheText) {
    box_->write_file("roms/Танчики (Россия).nes", "");
    box_->write_file("roms/ТАНКИ.NES", "");
    list("roms");
    GtkEntry* entry = GTK_ENTRY(app_->main_widget("gamesearch"));
    ASSERT_NE(entry, nullptr);

    // Ctrl+F in the window focuses the entry, whatever has the focus.
    gtk_widget_grab_focus(gui()->game_view);
    ASSERT_TRUE(gtk_test_widget_send_key(gui()->game_view, GDK_KEY_f, GDK_CONTROL_MASK));
    EXPECT_TRUE(run_until([&] { return gtk_widget_has_focus(GTK_WIDGET(entry)); }));

    struct Case {
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        // Case-insensitive in both scripts; the file name or the game name.
        {"танк", {"ТАНКИ.NES"}},
        {"ТАН", {"ТАНКИ.NES", "Танчики (Россия).nes"}},
        {"QUEST", {"alpha.nes"}},
        {"gamma", {"disc.cue", "one.bin", "two.bin"}},
        {"ALPHA", {"alpha.nes"}},
        {"nothing like it", {}},
        {"",
         {"Beta Racer (Europe).nes", "alpha.nes", "disc.cue", "one.bin", "two.bin", "zzz.nes",
          "ТАНКИ.NES", "Танчики (Россия).nes"}},
    };
    for (const Case& c : cases) {
        gtk_entry_set_text(entry, c.text);
        flush_events();
        EXPECT_EQ(shown_names(gui()), c.rows) << c.text;
    }
    EXPECT_EQ(count_text(), " Игр в списке: 8   Опознано: 4 из 8");

    // The selection stays on its game while the search leaves it; with none left, no game is.
    select(2);
    ASSERT_STREQ(gui()->rom_path, path("roms/disc.cue").c_str());
    gtk_entry_set_text(entry, "GAM");
    flush_events();
    EXPECT_EQ(game_text(),
              " Выбранная игра: disc.cue — Опознана: Gamma Disc (Japan) (Sony - PlayStation)");
    EXPECT_EQ(count_text(), " Игр в списке: 3   Опознано: 4 из 8");
    // The header's reversal applies to what the search leaves.
    gtk_tree_view_column_clicked(gui()->game_column);
    flush_events();
    EXPECT_EQ(shown_names(gui()), (std::vector<std::string>{"two.bin", "one.bin", "disc.cue"}));
    gtk_entry_set_text(entry, "zzzz");
    flush_events();
    EXPECT_EQ(gui()->rom_path, nullptr);
    EXPECT_EQ(game_text(), " Выбранная игра: не выбрана");

    // Escape in the entry empties it: every row again.
    gtk_widget_grab_focus(GTK_WIDGET(entry));
    ASSERT_TRUE(gtk_test_widget_send_key(GTK_WIDGET(entry), GDK_KEY_Escape, GdkModifierType(0)));
    flush_events();
    EXPECT_STREQ(gtk_entry_get_text(entry), "");
    EXPECT_EQ(shown_names(gui()).size(), 8u);

    // A refill keeps applying the text; the header's filter applies to it too.
    gtk_entry_set_text(entry, "a");
    gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("radiomenuzip")));
    ASSERT_TRUE(wait_for_walk(gui()));
    EXPECT_TRUE(shown_names(gui()).empty());
    box_->write_file("roms/alpha.zip", fixture("alpha.zip"));
    gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("refreshmenu")));
    ASSERT_TRUE(wait_for_walk(gui()));
    EXPECT_EQ(shown_names(gui()), (std::vector<std::string>{"alpha.zip"}));
    flush_events(); // drawn without a warning
}

} // namespace

namespace {

TEST_F(Identified, ALaunchOfAnIdentifiedDiscIsJudgedByItsSystemsOverrideFile) {
    list("roms");
    box_->write_file("emu/psx.cfg", "sound.volume 10\n");
    select(2);
    ASSERT_STREQ(gui()->rom_path, path("roms/disc.cue").c_str());
    gtk_range_set_value(GTK_RANGE(app_->main_widget("-sound.volume")), 42);
    play_exec(nullptr, gui());
    ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
    EXPECT_NE(app_->frontend_log().find("Настройка -sound.volume будет заменена значением из " +
                                        box_->emu_dir() + "/psx.cfg.\n"),
              std::string::npos)
        << app_->frontend_log();
}

} // namespace
