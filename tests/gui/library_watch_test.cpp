// The listed folder, watched: files added, removed and renamed show in the real list by
// themselves, without a walk, the selection staying on its game; F5 and the menus walk again;
// beyond the bound of watched folders the status bar says so.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <gdk/gdkkeysyms.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "library/game_model.h"
#include "library/library.h"
#include "library/watch_view.h"
#include "platform/folder_watch_limit.h"

namespace {

class Watched : public testing::Test {
  protected:
    Watched() : box_(make_box()), app_() {}
    static Sandbox* make_box() {
        Sandbox* box = new Sandbox;
        box->prepare_emulator_files();
        return box;
    }
    void SetUp() override {
        ASSERT_EQ(app_.status(), 0);
        app_.show();
    }
    void TearDown() override { folder_watch_limit_for_tests = 0; }
    GuiState* gui() { return app_.gui(); }
    std::string path(const std::string& relative) { return box_->root() + "/" + relative; }
    void list(const std::string& relative) {
        add_combo(GTK_COMBO_BOX(gui()->folder_combo), path(relative).c_str());
        ASSERT_TRUE(wait_for_walk(gui()));
        flush_events();
    }
    std::vector<std::string> names() {
        return text_column(gtk_tree_view_get_model(GTK_TREE_VIEW(gui()->game_view)), 0);
    }
    // The list shows `expected` within the two seconds a user would wait.
    bool shows(const std::vector<std::string>& expected) {
        return run_until([&] { return !folder_walk_running(gui()) && names() == expected; }, 2000);
    }
    // The text of a row stays where it was unless the rows came from a new walk.
    const char* entry_of(const std::string& relative) {
        for (const GameRow& row : game_model_rows(gui()->game_store))
            if (path(relative) == row.entry + row.name_length + 1)
                return row.entry;
        return nullptr;
    }
    std::string selected_path() { return gui()->rom_path != nullptr ? gui()->rom_path : ""; }
    void select(int row) { select_game_row(gui(), row); }

    std::unique_ptr<Sandbox> box_;
    App app_;
};

TEST_F(Watched, FilesAddedRemovedAndRenamedShowWithoutAWalk) {
    box_->write_file("roms/a.nes", "");
    box_->write_file("roms/b.nes", "");
    gtk_menu_item_activate(GTK_MENU_ITEM(app_.main_widget("radiomenucue")));
    list("roms");
    ASSERT_EQ(names(), (std::vector<std::string>{"a.nes", "b.nes"}));
    select(1);
    const char* kept = entry_of("roms/b.nes");
    ASSERT_NE(kept, nullptr);

    box_->write_file("roms/c.nes", "");
    ASSERT_TRUE(shows({"a.nes", "b.nes", "c.nes"}));
    EXPECT_EQ(entry_of("roms/b.nes"), kept) << "the folder was walked again";
    EXPECT_EQ(selected_path(), path("roms/b.nes"));
    EXPECT_EQ(app_.status_text("sbnumber"), " Игр в списке: 3");

    ASSERT_EQ(unlink(path("roms/a.nes").c_str()), 0);
    ASSERT_TRUE(shows({"b.nes", "c.nes"}));
    EXPECT_EQ(selected_path(), path("roms/b.nes"));

    // The selected game renamed: still selected under its new name.
    ASSERT_EQ(rename(path("roms/b.nes").c_str(), path("roms/Bravo.nes").c_str()), 0);
    ASSERT_TRUE(shows({"Bravo.nes", "c.nes"}));
    EXPECT_EQ(selected_path(), path("roms/Bravo.nes"));
    EXPECT_EQ(app_.status_text("sbname"), " Выбранная игра: Bravo.nes");
    // Renamed to a name the filter leaves out, and a file the filter never lists.
    ASSERT_EQ(rename(path("roms/c.nes").c_str(), path("roms/c.txt").c_str()), 0);
    box_->write_file("roms/notes.txt", "");
    ASSERT_TRUE(shows({"Bravo.nes"}));
    EXPECT_EQ(entry_of("roms/Bravo.nes"), entry_of("roms/Bravo.nes"));

    // Many files at once are one change of the list.
    for (int i = 0; i < 40; ++i)
        box_->write_file("roms/many " + std::to_string(i) + ".nes", "");
    ASSERT_TRUE(run_until([&] { return names().size() == 41; }, 2000)) << names().size();
    EXPECT_EQ(selected_path(), path("roms/Bravo.nes"));

    // The listed folder removed: nothing is left to list.
    ASSERT_EQ(system(("rm -rf '" + path("roms") + "'").c_str()), 0);
    ASSERT_TRUE(shows({}));
    flush_events(); // drawn without a warning
}

TEST_F(Watched, SubFoldersAreWatchedInRecursiveModeUpToTheBound) {
    box_->write_file("roms/a.nes", "");
    box_->write_file("roms/set/deep/b.nes", "");
    box_->write_file("roms/other/c.nes", "");
    gtk_menu_item_activate(GTK_MENU_ITEM(app_.main_widget("recursivemenu")));
    list("roms");
    ASSERT_EQ(names(), (std::vector<std::string>{"a.nes", "b.nes", "c.nes"}));
    ASSERT_TRUE(run_until([&] { return watched_folders(gui()) == 4; })) << watched_folders(gui());
    const char* kept = entry_of("roms/a.nes");

    box_->write_file("roms/set/deep/d.nes", "");
    ASSERT_TRUE(shows({"a.nes", "b.nes", "c.nes", "d.nes"}));
    EXPECT_EQ(entry_of("roms/a.nes"), kept);
    // A folder moved in brings files no event told of: the folder is walked.
    box_->write_file("elsewhere/e.nes", "");
    ASSERT_EQ(rename(path("elsewhere").c_str(), path("roms/other/moved").c_str()), 0);
    ASSERT_TRUE(shows({"a.nes", "b.nes", "c.nes", "d.nes", "e.nes"}));
    // A folder removed takes its files.
    ASSERT_EQ(system(("rm -rf '" + path("roms/set") + "'").c_str()), 0);
    ASSERT_TRUE(shows({"a.nes", "c.nes", "e.nes"}));

    // Beyond the bound, the status bar says that changes show after F5.
    folder_watch_limit_for_tests = 2;
    gtk_menu_item_activate(GTK_MENU_ITEM(app_.main_widget("refreshmenu")));
    ASSERT_TRUE(wait_for_walk(gui()));
    ASSERT_TRUE(run_until([&] { return folder_watch_over_limit(gui()); }));
    EXPECT_EQ(watched_folders(gui()), 2u);
    EXPECT_EQ(app_.status_text("sbnumber"),
              " Игр в списке: 3   Папок больше, чем можно отслеживать: изменения видны после F5");
    // F5 shows them.
    box_->write_file("roms/other/moved/f.nes", "");
    flush_events();
    gtk_widget_grab_focus(gui()->game_view);
    ASSERT_TRUE(gtk_test_widget_send_key(gui()->game_view, GDK_KEY_F5, GdkModifierType(0)));
    EXPECT_TRUE(shows({"a.nes", "c.nes", "e.nes", "f.nes"}));
}

TEST_F(Watched, RefreshAndTheContextMenuWalkAgainKeepingTheSelection) {
    box_->write_file("roms/a.nes", "");
    box_->write_file("roms/b.nes", "");
    list("roms");
    select(1);
    stop_folder_watch(gui()); // as beyond the bound: only a walk sees the new file
    box_->write_file("roms/0.nes", "");
    GtkMenu* menu = GTK_MENU(app_.main_widget("gamelist_menu"));
    ASSERT_NE(menu, nullptr);
    GtkWidget* item = app_.main_widget("gamelist_refresh");
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(item)), "Обновить список");
    EXPECT_EQ(gtk_widget_get_parent(item), GTK_WIDGET(menu));
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    ASSERT_TRUE(wait_for_walk(gui()));
    EXPECT_EQ(names(), (std::vector<std::string>{"0.nes", "a.nes", "b.nes"}));
    EXPECT_EQ(selected_path(), path("roms/b.nes"));
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(app_.main_widget("refreshmenu"))),
                 "Обновить список");

    // A right click on a row selects it and opens the menu.
    flush_events();
    GdkEventButton click = {};
    click.type = GDK_BUTTON_PRESS;
    click.button = 3;
    click.window = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(gui()->game_view));
    GdkRectangle cell;
    GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(gui()->game_view), first, nullptr, &cell);
    gtk_tree_path_free(first);
    click.x = cell.x + 5;
    click.y = cell.y + cell.height / 2;
    gboolean handled = FALSE;
    g_signal_emit_by_name(gui()->game_view, "button-press-event", &click, &handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(run_until([&] { return gtk_widget_get_visible(GTK_WIDGET(menu)); }));
    EXPECT_EQ(selected_path(), path("roms/0.nes"));
    gtk_menu_popdown(menu);
}

} // namespace
