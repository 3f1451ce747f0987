// The game list, its folders, filters, scan modes and sort direction, and the remembered hosts,
// on the real main window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gdk/gdkkeysyms.h>
#include <unistd.h>

#include "harness.h"
#include "library/game_model.h"
#include "library/library.h"
#include "shell/glib_ptr.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Counts the changes of the store the record holds as the game store at the time, and those
// made while the view showed it. Emission hooks see every store, also those made later.
struct StoreWatch {
    GuiState* gui;
    int changes = 0;
    int attached_changes = 0;
    std::vector<std::pair<guint, gulong>> hooks;

    explicit StoreWatch(GuiState* g) : gui(g) {
        for (const char* name : {"row-inserted", "row-deleted", "rows-reordered", "row-changed"}) {
            guint id = g_signal_lookup(name, GTK_TYPE_TREE_MODEL);
            hooks.emplace_back(id, g_signal_add_emission_hook(id, 0, note, this, nullptr));
        }
    }
    ~StoreWatch() {
        for (const auto& hook : hooks)
            g_signal_remove_emission_hook(hook.first, hook.second);
    }
    static gboolean note(GSignalInvocationHint*, guint, const GValue* params, gpointer data) {
        StoreWatch* watch = static_cast<StoreWatch*>(data);
        GObject* model = static_cast<GObject*>(g_value_get_object(&params[0]));
        if (model == G_OBJECT(watch->gui->game_store)) {
            ++watch->changes;
            watch->attached_changes +=
                gtk_tree_view_get_model(GTK_TREE_VIEW(watch->gui->game_view)) ==
                GTK_TREE_MODEL(model);
        }
        return TRUE;
    }
};

class GameList : public testing::Test {
  protected:
    GameList() : box_(make_box()), app_() {}

    static Sandbox* make_box() {
        Sandbox* box = new Sandbox;
        box->prepare_emulator_files();
        return box;
    }

    void SetUp() override { ASSERT_EQ(app_.status(), 0); }

    GuiState* gui() { return app_.gui(); }
    std::string folder(const std::string& relative) const { return box_->root() + "/" + relative; }
    void files(const std::string& where, std::initializer_list<const char*> names) {
        for (const char* name : names)
            box_->write_file(where + "/" + name, "");
    }

    // Rows of the store as (shown name, path relative to the sandbox).
    Rows rows() {
        Rows out;
        GtkTreeModel* model = GTK_TREE_MODEL(gui()->game_store);
        GtkTreeIter iter;
        for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            gchar* name = nullptr;
            gchar* path = nullptr;
            gtk_tree_model_get(model, &iter, 0, &name, 1, &path, -1);
            std::string full = path;
            if (full.compare(0, box_->root().size() + 1, box_->root() + "/") == 0)
                full = full.substr(box_->root().size() + 1);
            out.emplace_back(name, full);
            g_free(name);
            g_free(path);
        }
        return out;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& row : rows())
            out.push_back(row.first);
        return out;
    }
    // Index of the highlighted row, or -1.
    int selected() {
        GtkTreeModel* model = nullptr;
        GtkTreeIter iter;
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(gui()->game_view));
        if (!gtk_tree_selection_get_selected(selection, &model, &iter))
            return -1;
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        int index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        return index;
    }
    std::string count_text() { return app_.status_text("sbnumber"); }
    std::string game_text() { return app_.status_text("sbname"); }
    std::string title() { return gtk_tree_view_column_get_title(gui()->game_column); }
    GtkComboBox* folders() { return GTK_COMBO_BOX(gui()->folder_combo); }
    int folder_rows() {
        return gtk_tree_model_iter_n_children(gtk_combo_box_get_model(folders()), nullptr);
    }
    std::vector<std::string> folder_texts() {
        return text_column(gtk_combo_box_get_model(folders()), 0, "");
    }
    bool popup_shown() {
        gboolean shown = FALSE;
        g_object_get(folders(), "popup-shown", &shown, nullptr);
        return shown;
    }
    // Each rebuild walks the folder on its own thread: the list is filled when it reports.
    void activate(const char* item) {
        gtk_menu_item_activate(GTK_MENU_ITEM(app_.main_widget(item)));
        ASSERT_TRUE(wait_for_walk(gui()));
    }
    void add_folder(const char* path) {
        add_combo(folders(), path);
        ASSERT_TRUE(wait_for_walk(gui()));
    }
    void click_header() { gtk_tree_view_column_clicked(gui()->game_column); }
    // Types the key with Shift into the main window, as the user would, and waits for it.
    bool press(guint key, const std::function<bool()>& done) {
        return gtk_test_widget_send_key(gui()->game_view, key, GDK_SHIFT_MASK) && run_until(done) &&
               wait_for_walk(gui());
    }
    void select(int row) { select_game_row(gui(), row); }

    std::unique_ptr<Sandbox> box_;
    App app_;
};

TEST_F(GameList, AddingAFolderShowsItsGamesSortedWithTheFirstSelected) {
    files("roms", {"b.nes", "a.nes", "Zork.nes"});
    files("roms/sub", {"deeper.nes"});
    app_.show();
    DialogAnswerer user;
    user.choose(folder("roms"));
    gtk_button_clicked(GTK_BUTTON(app_.main_widget("button2")));
    EXPECT_TRUE(user.done());
    ASSERT_TRUE(wait_for_walk(gui()));
    ASSERT_EQ(user.titles().size(), 1u);
    EXPECT_EQ(user.titles()[0], "Выберите папку с ROM'ами...");

    EXPECT_EQ(
        rows(),
        (Rows{{"Zork.nes", "roms/Zork.nes"}, {"a.nes", "roms/a.nes"}, {"b.nes", "roms/b.nes"}}));
    EXPECT_EQ(count_text(), " Игр в списке: 3");
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(game_text(), " Выбранная игра: Zork.nes");
    EXPECT_STREQ(gui()->rom_path, folder("roms/Zork.nes").c_str());
    EXPECT_STREQ(gui()->rom_dir, folder("roms").c_str());
    EXPECT_EQ(gtk_combo_box_get_active(folders()), 0);
    EXPECT_EQ(folder_rows(), 1);
    EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(gui()->game_view)),
              GTK_TREE_MODEL(gui()->game_store));
    EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(GTK_TREE_VIEW(gui()->game_view)));
    EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(gui()->game_column));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(gui()->main_window)), gui()->game_view);
    GtkAdjustment* scroll =
        gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(gui()->game_scroll));
    EXPECT_EQ(gtk_adjustment_get_value(scroll), 0.0);
    flush_events(); // drawn without a warning

    // The same folder again: a second row on top, scanned again.
    box_->write_file("roms/c.nes", "");
    DialogAnswerer again;
    again.choose(folder("roms"));
    activate("imagemenuitem4");
    EXPECT_TRUE(again.done());
    EXPECT_EQ(folder_rows(), 2);
    EXPECT_EQ(count_text(), " Игр в списке: 4");

    // Cancelling the chooser changes nothing.
    DialogAnswerer cancels;
    cancels.cancel();
    gtk_button_clicked(GTK_BUTTON(app_.main_widget("button2")));
    EXPECT_TRUE(cancels.done());
    EXPECT_EQ(folder_rows(), 2);
    EXPECT_EQ(count_text(), " Игр в списке: 4");
    EXPECT_EQ(selected(), 0);
}

TEST_F(GameList, FoldersThatListNothing) {
    box_->write_file("empty/.keep", "");
    unlink(folder("empty/.keep").c_str());
    box_->write_file("afile.nes", "");
    const char* cases[] = {"empty", "vanished", "afile.nes"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        add_folder(folder(name).c_str());
        EXPECT_TRUE(rows().empty());
        EXPECT_EQ(count_text(), " Игр в списке: 0");
        EXPECT_EQ(game_text(), " Выбранная игра: не выбрана");
        EXPECT_EQ(selected(), -1);
        EXPECT_EQ(gui()->rom_path, nullptr);
        EXPECT_STREQ(gui()->rom_dir, folder(name).c_str());
    }
}

TEST_F(GameList, TheViewIsDetachedWhileTheStoreChanges) {
    files("roms", {"a.nes", "b.nes", "c.nes"});
    StoreWatch watch(gui());
    add_folder(folder("roms").c_str());
    click_header();           // the direction the rows are read in changes
    activate("radiomenucue"); // rebuild of a filled list: new rows
    EXPECT_EQ(names(), (std::vector<std::string>{"c.nes", "b.nes", "a.nes"}));
    gtk_button_clicked(GTK_BUTTON(app_.main_widget("button22"))); // no rows
    EXPECT_TRUE(rows().empty());
    // A list the view takes whole when it is attached is never reported row by row.
    EXPECT_EQ(watch.changes, 0);
    EXPECT_EQ(watch.attached_changes, 0);
}

TEST_F(GameList, FilterMenusAndTheirAccelerators) {
    files("roms", {"a.zip", "B.ZIP", "c.Zip", "d.nes", "e.GB", "readme", ".hidden"});
    box_->write_file("roms/snes.zip/inner.sfc", "");
    app_.show();
    add_folder(folder("roms").c_str());
    EXPECT_EQ(names(), (std::vector<std::string>{".hidden", "B.ZIP", "a.zip", "c.Zip", "d.nes",
                                                 "e.GB", "readme"}));
    EXPECT_EQ(title(), " Все файлы");

    struct Case {
        const char* item;
        guint key;
        int mode;
        const char* title;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"radiomenuzip", GDK_z, 1, " Игры (ZIP архивы)", {"B.ZIP", "a.zip"}},
        {"radiomenucue", GDK_x, 2, " Игры (образы ROM и CD)", {"B.ZIP", "a.zip", "d.nes", "e.GB"}},
        {"radiomenuall",
         GDK_a,
         0,
         " Все файлы",
         {".hidden", "B.ZIP", "a.zip", "c.Zip", "d.nes", "e.GB", "readme"}},
    };
    for (bool by_key : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.item) + (by_key ? " by key" : " by menu"));
            if (by_key)
                ASSERT_TRUE(press(c.key, [&] { return gui()->filter_mode == c.mode; }));
            else
                activate(c.item);
            EXPECT_EQ(gui()->filter_mode, c.mode);
            EXPECT_EQ(title(), c.title);
            EXPECT_EQ(names(), c.names);
            EXPECT_EQ(count_text(), " Игр в списке: " + std::to_string(c.names.size()));
            EXPECT_EQ(selected(), 0);
            EXPECT_TRUE(
                gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(app_.main_widget(c.item))));
        }
    }

    // Choosing the filter that is already chosen does not scan again.
    activate("radiomenuzip");
    box_->write_file("roms/new.zip", "");
    activate("radiomenuzip");
    EXPECT_EQ(names(), (std::vector<std::string>{"B.ZIP", "a.zip"}));
    activate("radiomenucue");
    EXPECT_EQ(names(), (std::vector<std::string>{"B.ZIP", "a.zip", "d.nes", "e.GB", "new.zip"}));
}

TEST_F(GameList, ScanModesThreeLevelsDown) {
    files("roms", {"top.nes"});
    files("roms/A", {"game.nes"});
    files("roms/B", {"game.nes"});
    files("roms/A/one/two", {"deep.gb"});
    app_.show();
    add_folder(folder("roms").c_str());
    EXPECT_EQ(rows(), (Rows{{"top.nes", "roms/top.nes"}}));

    const Rows recursive = {{"deep.gb", "roms/A/one/two/deep.gb"},
                            {"game.nes", "roms/A/game.nes"},
                            {"game.nes", "roms/B/game.nes"},
                            {"top.nes", "roms/top.nes"}};
    activate("recursivemenu");
    EXPECT_EQ(gui()->view_mode, 1);
    EXPECT_EQ(rows(), recursive);
    EXPECT_EQ(count_text(), " Игр в списке: 4");
    EXPECT_EQ(selected(), 0);
    box_->write_file("roms/late.nes", "");
    activate("recursivemenu"); // already chosen: no rescan
    EXPECT_EQ(rows(), recursive);

    ASSERT_TRUE(press(GDK_n, [&] { return gui()->view_mode == 0; }));
    EXPECT_EQ(gui()->view_mode, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"late.nes", "top.nes"}));
    ASSERT_TRUE(press(GDK_r, [&] { return gui()->view_mode == 1; }));
    EXPECT_EQ(gui()->view_mode, 1);
    EXPECT_EQ(count_text(), " Игр в списке: 5");
    EXPECT_EQ(title(), " Все файлы"); // the scan mode leaves the title alone
}

TEST_F(GameList, ARebuildScrollsBackToTheTop) {
    for (int i = 0; i < 300; ++i)
        box_->write_file("roms/game" + std::to_string(1000 + i) + ".nes", "");
    app_.show();
    add_folder(folder("roms").c_str());
    GtkAdjustment* scroll =
        gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(gui()->game_scroll));
    ASSERT_TRUE(run_until([&] {
        return gtk_adjustment_get_upper(scroll) > gtk_adjustment_get_page_size(scroll) + 100;
    }));
    gtk_adjustment_set_value(scroll, gtk_adjustment_get_upper(scroll));
    flush_events();
    ASSERT_GT(gtk_adjustment_get_value(scroll), 0.0);
    gtk_widget_grab_focus(app_.main_widget("button2"));
    activate("radiomenucue");
    EXPECT_EQ(gtk_adjustment_get_value(scroll), 0.0);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(gui()->main_window)), gui()->game_view);
    EXPECT_EQ(selected(), 0);
}

TEST_F(GameList, ModesChangeWithoutAFolderButListNothing) {
    activate("radiomenuzip");
    activate("recursivemenu");
    EXPECT_EQ(gui()->filter_mode, 1);
    EXPECT_EQ(gui()->view_mode, 1);
    EXPECT_EQ(title(), " Игры (ZIP архивы)");
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(count_text(), " Игр в списке: 0");
    EXPECT_EQ(gui()->rom_dir, nullptr);
    EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(gui()->game_column));
}

TEST_F(GameList, HeaderReversesWithoutLosingTheChosenGame) {
    files("roms", {"b.nes", "a.nes", "c.nes"});
    app_.show();
    add_folder(folder("roms").c_str());
    select(1);
    ASSERT_EQ(game_text(), " Выбранная игра: b.nes");

    click_header();
    EXPECT_EQ(names(), (std::vector<std::string>{"c.nes", "b.nes", "a.nes"}));
    EXPECT_EQ(gtk_tree_view_column_get_sort_order(gui()->game_column), GTK_SORT_DESCENDING);
    EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(gui()->game_column));
    EXPECT_EQ(count_text(), " Игр в списке: 3");
    EXPECT_EQ(selected(), -1);
    EXPECT_STREQ(gui()->rom_path, folder("roms/b.nes").c_str());
    EXPECT_STREQ(gui()->rom_name, "b.nes");
    EXPECT_EQ(game_text(), " Выбранная игра: b.nes");
    EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(gui()->game_view)),
              GTK_TREE_MODEL(gui()->game_store));

    // A rebuild in the reversed direction sorts the same way.
    activate("radiomenucue");
    EXPECT_EQ(names(), (std::vector<std::string>{"c.nes", "b.nes", "a.nes"}));

    click_header();
    EXPECT_EQ(names(), (std::vector<std::string>{"a.nes", "b.nes", "c.nes"}));
    EXPECT_EQ(gtk_tree_view_column_get_sort_order(gui()->game_column), GTK_SORT_ASCENDING);
}

TEST_F(GameList, RemovingTheActiveFolderEmptiesTheList) {
    files("one", {"x.nes"});
    files("two", {"y.nes", "z.nes"});
    app_.show();
    add_folder(folder("one").c_str());
    add_folder(folder("two").c_str());
    // The active folder is not the first row, so only the active one can be what goes.
    gtk_combo_box_set_active(folders(), 1);
    ASSERT_TRUE(wait_for_walk(gui()));
    ASSERT_EQ(count_text(), " Игр в списке: 1");
    ASSERT_STREQ(gui()->rom_path, folder("one/x.nes").c_str());

    gtk_button_clicked(GTK_BUTTON(app_.main_widget("button22")));
    EXPECT_EQ(folder_texts(), std::vector<std::string>{folder("two")});
    EXPECT_EQ(gtk_combo_box_get_active(folders()), -1);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(game_model_rows(gui()->game_store).size(), 0u);
    EXPECT_EQ(count_text(), " Игр в списке: 0 ");
    EXPECT_EQ(game_text(), " Выбранная игра: не выбрана");
    EXPECT_EQ(gui()->rom_dir, nullptr);
    EXPECT_EQ(gui()->rom_name, nullptr);
    EXPECT_EQ(gui()->rom_path, nullptr);
    EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(gui()->game_column));

    click_header(); // nothing left to show
    EXPECT_TRUE(rows().empty());

    // With no active folder, removing does nothing.
    activate("imagemenuitem1");
    EXPECT_EQ(folder_rows(), 1);
    EXPECT_EQ(count_text(), " Игр в списке: 0 ");

    // The remaining folder can still be chosen; the header click above left Z to A.
    gtk_combo_box_set_active(folders(), 0);
    ASSERT_TRUE(wait_for_walk(gui()));
    EXPECT_EQ(names(), (std::vector<std::string>{"z.nes", "y.nes"}));
    EXPECT_EQ(count_text(), " Игр в списке: 2");
}

TEST_F(GameList, CtrlBPopsUpTheFolderList) {
    files("one", {"x.nes"});
    app_.show();
    add_folder(folder("one").c_str());
    ASSERT_FALSE(popup_shown());
    ASSERT_TRUE(gtk_test_widget_send_key(gui()->game_view, GDK_b, GDK_CONTROL_MASK));
    EXPECT_TRUE(run_until([this] { return popup_shown(); }));
    gtk_combo_box_popdown(folders());
    EXPECT_TRUE(run_until([this] { return !popup_shown(); }));
}

TEST_F(GameList, NamesThatAreNotTextAreShownReadablyAndKeepTheirPath) {
    files("roms", {"ok.nes", "bad\xff.nes", "two\nlines.nes"});
    app_.show();
    add_folder(folder("roms").c_str());
    EXPECT_EQ(rows(), (Rows{{"bad\xef\xbf\xbd.nes", "roms/bad\xff.nes"},
                            {"ok.nes", "roms/ok.nes"},
                            {"two\xef\xbf\xbdlines.nes", "roms/two\nlines.nes"}}));
    // Every row is drawn: GTK warnings are fatal here.
    gtk_widget_queue_draw(gui()->game_view);
    flush_events();
    for (const auto& row : rows())
        EXPECT_TRUE(g_file_test(folder(row.second).c_str(), G_FILE_TEST_IS_REGULAR)) << row.second;

    // A double click launches the real file.
    select(0);
    EXPECT_EQ(game_text(), " Выбранная игра: bad\xef\xbf\xbd.nes");
    GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(gui()->game_view), first, gui()->game_column);
    gtk_tree_path_free(first);
    ASSERT_TRUE(run_until([&] { return box_->emulator_runs() == 1 && gui()->executing == 0; }));
    ASSERT_FALSE(box_->last_arguments().empty());
    EXPECT_EQ(box_->last_arguments().back(), folder("roms/bad\xff.nes"));
}

TEST_F(GameList, AFolderWhosePathIsNotTextIsShownReadablyAndScanned) {
    files("old\xe9", {"game.nes"});
    app_.show();
    add_folder(folder("old\xe9").c_str());
    gtk_widget_queue_draw(gui()->folder_combo);
    flush_events(); // drawn without a warning
    EXPECT_EQ(rows(), (Rows{{"game.nes", "old\xe9/game.nes"}}));
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(folders()));
    ASSERT_NE(cells, nullptr);
    gchar* shown = nullptr;
    g_object_get(cells->data, "text", &shown, nullptr);
    g_list_free(cells);
    EXPECT_EQ(shown, folder("old\xef\xbf\xbd"));
    g_free(shown);
}

TEST_F(GameList, HostsAreAddedAsTheyAreAndRemovedWhenPicked) {
    GtkComboBox* hosts = GTK_COMBO_BOX(app_.main_widget("netplayhost"));
    GtkEntry* entry = GTK_ENTRY(app_.main_widget("-netplay.host"));
    GtkTreeModel* store = gtk_combo_box_get_model(hosts);
    GtkButton* add = GTK_BUTTON(app_.main_widget("button30"));
    GtkButton* remove = GTK_BUTTON(app_.main_widget("button31"));
    auto host_rows = [store] { return text_column(store, 0); };

    gtk_entry_set_text(entry, "");
    gtk_button_clicked(add);
    EXPECT_EQ(host_rows(), (std::vector<std::string>{""}));
    gtk_entry_set_text(entry, "host.example");
    gtk_button_clicked(add);
    gtk_button_clicked(add); // the same text again
    EXPECT_EQ(host_rows(), (std::vector<std::string>{"host.example", "host.example", ""}));
    EXPECT_EQ(gtk_combo_box_get_active(hosts), 0);
    EXPECT_STREQ(gtk_entry_get_text(entry), "host.example");

    gtk_button_clicked(remove);
    EXPECT_EQ(host_rows(), (std::vector<std::string>{"host.example", ""}));
    EXPECT_EQ(gtk_combo_box_get_active(hosts), -1);
    EXPECT_STREQ(gtk_entry_get_text(entry), "host.example");
    gtk_button_clicked(remove); // nothing picked
    EXPECT_EQ(host_rows().size(), 2u);

    gtk_combo_box_set_active(hosts, 1);
    EXPECT_STREQ(gtk_entry_get_text(entry), "");
    gtk_entry_set_text(entry, "typed"); // editing forgets the picked row
    gtk_button_clicked(remove);
    EXPECT_EQ(host_rows().size(), 2u);
    gtk_combo_box_set_active(hosts, 1);
    gtk_button_clicked(remove);
    EXPECT_EQ(host_rows(), (std::vector<std::string>{"host.example"}));
}

} // namespace
