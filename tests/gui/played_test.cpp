// What was played, on real widgets: the history of launches, the recent and favourite views,
// stars and gone files, the details pane with its save states and cover, and a joystick on the
// list (pipes fed with joydev records).
#include <fcntl.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "../real/real_helpers.h"
#include "harness.h"
#include "input/gamepad.h"
#include "library/history.h"
#include "library/identify_view.h"
#include "library/library.h"
#include "library/played.h"
#include "shell/glib_ptr.h"

namespace {

const char kTestMd5[] = "081f171030374268b7da2361730f4978"; // of the test ROM's PRG and CHR

std::string file_bytes(const std::string& path) {
    return real_test::read_path(path);
}

// Each test runs a whole front-end in a sandbox of its own. The sandbox outlives the front-end, so
// a test can quit, look at the files left behind and start a second front-end on them.
class Played : public testing::Test {
  protected:
    // The files are laid down before the front-end starts. a.nes is a real ROM that a DAT can
    // name; b.nes is plain text, which the DAT written below doesn't match.
    void SetUp() override {
        box_ = std::make_unique<Sandbox>();
        box_->prepare_emulator_files();
        rom_a_ = real_test::write_test_rom(*box_, "games/a.nes");
        box_->write_file("games/b.nes", "another game");
        start();
    }
    // The front-end goes first, while the files it works on are still there.
    void TearDown() override {
        app_.reset();
        box_.reset();
    }

    // An ASSERT leaves only the function it stands in. When one fails here during SetUp, the test
    // body is skipped; when called from restart() or a test, the caller runs on.
    void start() {
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
        // Keys reach the window the X server gives the focus to.
        gtk_window_present(GTK_WINDOW(gui()->main_window));
        ASSERT_TRUE(
            run_until([&] { return gtk_window_is_active(GTK_WINDOW(gui()->main_window)); }));
        // The history and the folder walk both finish in the main loop after the window is up.
        // Rows or stars read before that could be incomplete.
        ASSERT_TRUE(run_until([&] { return played_history_loaded(gui()); }));
        ASSERT_TRUE(wait_for_walk(gui()));
    }
    // Only the sandbox is carried over, so whatever the new front-end shows was read back from
    // disk.
    void restart() {
        ASSERT_EQ(app_->quit(), 0);
        app_.reset();
        start();
    }

    GuiState* gui() { return app_->gui(); }
    App& app() { return *app_; }
    std::string games() const { return box_->root() + "/games"; }

    // Leaves two rows in the folder view, a.nes at 0 and b.nes at 1, unless the test has added
    // files. The tests' row numbers rest on that order.
    void list_games() {
        add_combo(GTK_COMBO_BOX(gui()->folder_combo), games().c_str());
        ASSERT_TRUE(wait_for_walk(gui()));
    }

    // Asked for at each use and not kept, as changing views may change the model. It's null when
    // the view has none, and drawn() then returns no rows.
    GtkTreeModel* model() { return gtk_tree_view_get_model(GTK_TREE_VIEW(gui()->game_view)); }

    // Each row as the list draws it: its text, and "(grey)" after a greyed one.
    std::vector<std::string> drawn() {
        std::vector<std::string> rows;
        GtkTreeModel* list = model();
        // Only the column's first renderer is read. The list is freed, but the renderers in it
        // still belong to the column.
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(gui()->game_column));
        GtkCellRenderer* cell = GTK_CELL_RENDERER(cells->data);
        g_list_free(cells);
        GtkTreeIter iter;
        for (bool ok = list != nullptr && gtk_tree_model_get_iter_first(list, &iter); ok;
             ok = gtk_tree_model_iter_next(list, &iter)) {
            // Sets the renderer up for this row just as painting would, so the star and the
            // greying are read as the user sees them and not as raw model values.
            gtk_tree_view_column_cell_set_cell_data(gui()->game_column, list, &iter, FALSE, FALSE);
            gchar* text = nullptr;
            gboolean sensitive = TRUE;
            // g_object_get hands out a copy of the text, which is why it's freed in each round.
            g_object_get(cell, "text", &text, "sensitive", &sensitive, nullptr);
            rows.push_back(std::string(text != nullptr ? text : "") + (sensitive ? "" : " (grey)"));
            g_free(text);
        }
        return rows;
    }

    // A key pressed on the list, as the X server delivers it: the test waits for its effect.
    void press_ctrl_d(const std::vector<std::string>& then) {
        // The key travels through the X server, so this call returns before the list has handled
        // it, and it's lost if the window has no focus; start() sees to that.
        ASSERT_TRUE(gtk_test_widget_send_key(gui()->game_view, GDK_d, GDK_CONTROL_MASK));
        // The result is left unused on purpose: on a timeout the comparison that follows prints
        // both lists, which says more than a bare false.
        run_until([&] { return drawn() == then; }, 3000);
        EXPECT_EQ(drawn(), then);
    }

    // Setting the cursor also selects the row, and the chosen game and the details pane follow the
    // selection. Picking the row that is already selected is no change, so tests that need the
    // pane filled anew go to another row first.
    void select(int row) {
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(gui()->game_view), path, nullptr, FALSE);
        gtk_tree_path_free(path);
    }
    // Gives -1 when the list has no cursor, a value no expected row equals.
    int cursor_row() {
        GtkTreePath* path = nullptr;
        gtk_tree_view_get_cursor(GTK_TREE_VIEW(gui()->game_view), &path, nullptr);
        int row = path != nullptr ? gtk_tree_path_get_indices(path)[0] : -1;
        if (path != nullptr)
            gtk_tree_path_free(path);
        return row;
    }

    // Presses the play button for the selected game and waits for the emulator to end. `executing`
    // is 0 as well when nothing was started, so the count of runs must also have grown by exactly
    // one.
    void launch() {
        const int runs = box_->emulator_runs();
        gtk_button_clicked(GTK_BUTTON(gui()->play_button));
        ASSERT_TRUE(run_until([&] { return gui()->executing == 0; }, 10000));
        ASSERT_EQ(box_->emulator_runs(), runs + 1) << app_->frontend_log();
    }

    // The item's handler runs inside the activate call, and the flush handles what it queued.
    // Going back to the folder view starts a walk too, so those callers wait for it themselves.
    void show(const char* menu_item) {
        gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget(menu_item)));
        flush_events();
    }

    std::string label(const char* id) {
        return gtk_label_get_text(GTK_LABEL(app_->main_widget(id)));
    }

    // The save states the pane lists: each row's texts, and "(picture WxH)" for its picture.
    std::vector<std::string> state_rows() {
        // The pane reads the states in the background, so its rows count only once nothing is
        // pending. This is an EXPECT because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_TRUE(run_until([&] { return !played_details_pending(gui()); }));
        flush_events();
        std::vector<std::string> rows;
        for (GtkWidget* row : children_of(app_->main_widget("detailstates"))) {
            // A bare label is a message in place of the states, such as "Сохранений нет"; a
            // state's row is a container.
            if (GTK_IS_LABEL(row)) {
                rows.push_back(gtk_label_get_text(GTK_LABEL(row)));
                continue;
            }
            // A state's row holds the picture first and a box of texts second. An image widget
            // without a pixbuf means the state has no picture to show.
            std::vector<GtkWidget*> parts = children_of(row);
            std::string text;
            GdkPixbuf* picture = gtk_image_get_storage_type(GTK_IMAGE(parts[0])) == GTK_IMAGE_PIXBUF
                                     ? gtk_image_get_pixbuf(GTK_IMAGE(parts[0]))
                                     : nullptr;
            // The first label that isn't empty names the slot; later lines are passed over, so the
            // expected rows needn't hold them.
            for (GtkWidget* line : children_of(parts[1]))
                if (GTK_IS_LABEL(line) && text.empty())
                    text = gtk_label_get_text(GTK_LABEL(line));
            if (picture != nullptr)
                text += " (picture " + std::to_string(gdk_pixbuf_get_width(picture)) + "x" +
                        std::to_string(gdk_pixbuf_get_height(picture)) + ")";
            rows.push_back(text);
        }
        return rows;
    }

    // Walks from the row to its box of texts, to the last child there, to the button inside. The
    // index counts rows and not slots: once slot 0 is deleted, row 0 is slot 3. Call state_rows()
    // first so that the rows are there, and don't use this on the "no states" label.
    GtkWidget* delete_button(int index) {
        GtkWidget* row = children_of(app_->main_widget("detailstates"))[size_t(index)];
        GtkWidget* texts = children_of(row)[1];
        GtkWidget* align = children_of(texts).back();
        return children_of(align)[0];
    }

    // Declared before the front-end, so that it's also destroyed after it.
    std::unique_ptr<Sandbox> box_;
    std::unique_ptr<App> app_;
    // The path a.nes was written to. It isn't updated when a test renames the file.
    std::string rom_a_;
};

TEST_F(Played, LaunchesAreRecordedAndTheRecentViewListsThemNewestFirstAfterARestart) {
    list_games();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"a.nes", "b.nes"}));
    select(0);
    EXPECT_EQ(label("detailplays"), "Запусков: 0");
    EXPECT_EQ(label("detaillast"), "Последний запуск: никогда");
    launch();
    launch();
    select(1);
    // Makes the next run last 1.2 seconds, so that at least one whole second of play is recorded
    // while the pane still says less than a minute.
    box_->write_control("sleep_ms=1200\n");
    launch();

    const GameHistory* a = played_history_of(gui(), rom_a_.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->plays, 2);
    const GameHistory* b = played_history_of(gui(), (games() + "/b.nes").c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->plays, 1);
    EXPECT_GE(b->play_seconds, 1);
    // b.nes is still selected, so the pane took in the launch without the row being chosen again.
    EXPECT_EQ(label("detailplays"), "Запусков: 1");
    EXPECT_EQ(label("detailtime"), "Время в игре: меньше минуты");
    EXPECT_NE(label("detaillast"), "Последний запуск: никогда");

    show("showrecentmenu");
    // b.nes was started last and comes first, the reverse of the folder's order.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"b.nes", "a.nes"}));
    EXPECT_EQ(app_->status_text("sbnumber"), " Игр в списке: 2");
    // Row 1 is a.nes in this view, though it was row 0 in the folder.
    select(1);
    EXPECT_STREQ(gui()->rom_path, rom_a_.c_str());
    EXPECT_EQ(label("detailplays"), "Запусков: 2");

    // The history tells what the user plays and when, so the file must be readable and writable by
    // its owner only.
    const std::string history = std::string(g_get_user_data_dir()) + "/rovena/history.ini";
    struct stat st;
    ASSERT_EQ(stat(history.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    restart();
    // The chosen view is kept as well as the history: the restarted front-end opens on the recent
    // games without being asked.
    EXPECT_TRUE(
        gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(app_->main_widget("showrecentmenu"))));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"b.nes", "a.nes"}));
    // Back to the folder.
    show("showfoldermenu");
    ASSERT_TRUE(wait_for_walk(gui()));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"a.nes", "b.nes"}));
}

TEST_F(Played, FavouritesByKeyAndMenuWithStarsThatSurviveARestart) {
    list_games();
    select(0);
    press_ctrl_d({"★ a.nes", "b.nes"});
    select(1);
    // The menu item acts on the selected row, as the key does.
    gtk_menu_item_activate(GTK_MENU_ITEM(app_->main_widget("favouritemenuitem")));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"★ a.nes", "★ b.nes"}));

    show("showfavouritesmenu");
    // The latest star comes first: a.nes was starred before b.nes.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"★ b.nes", "★ a.nes"}));
    // Taken out again, it leaves the view.
    select(0);
    press_ctrl_d({"★ a.nes"});

    restart();
    EXPECT_EQ(drawn(), (std::vector<std::string>{"★ a.nes"}));
    show("showfoldermenu");
    ASSERT_TRUE(wait_for_walk(gui()));
    EXPECT_EQ(drawn(), (std::vector<std::string>{"★ a.nes", "b.nes"}));
}

TEST_F(Played, AGoneFileIsGreyedAndNotLaunched) {
    list_games();
    select(1);
    // b.nes gets its star first and a.nes second, which puts a.nes on row 0 and the gone b.nes on
    // row 1 of the favourites.
    played_set_favourite(gui(), gui()->rom_path, true);
    select(0);
    played_set_favourite(gui(), gui()->rom_path, true);
    // Removed before the view is opened, so the view has to notice by itself that the file is
    // missing.
    ASSERT_EQ(unlink((games() + "/b.nes").c_str()), 0);
    show("showfavouritesmenu");
    EXPECT_EQ(drawn(), (std::vector<std::string>{"★ a.nes", "★ b.nes (grey)"}));

    // The tooltip of the gone row.
    GtkTreePath* row = gtk_tree_path_new_from_indices(1, -1);
    GdkRectangle area;
    // The cell's area is in the coordinates of the list's inner window, while the signal takes
    // those of the widget, which include the column header; hence the conversion. Two pixels in
    // from the corner is inside the cell.
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(gui()->game_view), row, gui()->game_column, &area);
    gtk_tree_path_free(row);
    gint x = 0, y = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(gui()->game_view), area.x + 2,
                                                      area.y + 2, &x, &y);
    // As GTK asks when the pointer rests there: the gone row has a tooltip, the other none.
    GObject* tooltip = G_OBJECT(g_object_new(GTK_TYPE_TOOLTIP, nullptr));
    // Set to the opposite of the expected answer before each emission, so a value left untouched
    // would fail the check.
    gboolean shown = FALSE;
    g_signal_emit_by_name(gui()->game_view, "query-tooltip", x, y, FALSE, tooltip, &shown);
    EXPECT_TRUE(shown);
    // A height of 2 in the inner window falls in the first row, whose file still exists.
    gtk_tree_view_convert_bin_window_to_widget_coords(GTK_TREE_VIEW(gui()->game_view), area.x + 2,
                                                      2, &x, &y);
    shown = TRUE;
    g_signal_emit_by_name(gui()->game_view, "query-tooltip", x, y, FALSE, tooltip, &shown);
    EXPECT_FALSE(shown);
    g_object_unref(tooltip);

    select(1);
    const int runs = box_->emulator_runs();
    // The answer is prepared before the click that brings the dialog up. Afterwards neither a run
    // nor the executing state may show that anything was started.
    DialogAnswerer user;
    user.respond(GTK_RESPONSE_CLOSE);
    gtk_button_clicked(GTK_BUTTON(gui()->play_button));
    ASSERT_TRUE(run_until([&] { return user.done(); }));
    EXPECT_EQ(user.texts(), std::vector<std::string>{"Файл не найден: " + games() + "/b.nes"});
    EXPECT_EQ(box_->emulator_runs(), runs);
    EXPECT_EQ(gui()->executing, 0);
}

TEST_F(Played, TheDetailsPaneShowsSaveStatesWithTheirPicturesAndDeletesOne) {
    // The fixture was saved for a game called "test". It's stored under the name "a", since the
    // file name ties a state to its game.
    const std::string state =
        file_bytes(std::string(FIXTURE_DIR) + "/states/test." + kTestMd5 + ".mc0");
    ASSERT_FALSE(state.empty());
    box_->write_file(std::string("emu/mcs/a.") + kTestMd5 + ".mc0", state);
    // A file that can't be read as a state is still listed, so that the user can delete it; it
    // only lacks a picture.
    box_->write_file(std::string("emu/mcs/a.") + kTestMd5 + ".mc3", "not a state at all");
    list_games();
    select(0);
    EXPECT_EQ(label("detailname"), "a.nes");
    EXPECT_EQ(label("detailsystem"), "Система: nes");
    EXPECT_EQ(state_rows(), (std::vector<std::string>{"Ячейка 0 (picture 160x140)", "Ячейка 3"}));
    select(1);
    EXPECT_EQ(state_rows(), (std::vector<std::string>{"Сохранений нет"}));
    select(0);
    // Going back to a.nes fills the pane anew. The rows must be there before a button is looked up
    // among them.
    ASSERT_EQ(state_rows().size(), 2u);

    // Asked first; "no" keeps it.
    DialogAnswerer keep;
    keep.respond(GTK_RESPONSE_NO);
    gtk_button_clicked(GTK_BUTTON(delete_button(0)));
    ASSERT_TRUE(run_until([&] { return keep.done(); }));
    EXPECT_EQ(keep.texts(), std::vector<std::string>{"Удалить сохранение из ячейки 0?"});
    EXPECT_TRUE(box_->exists(std::string("emu/mcs/a.") + kTestMd5 + ".mc0"));
    DialogAnswerer remove;
    remove.respond(GTK_RESPONSE_YES);
    // The refusal left row 0 in place, so the same index leads to the same slot; the button is
    // looked up afresh in case the rows were rebuilt.
    gtk_button_clicked(GTK_BUTTON(delete_button(0)));
    ASSERT_TRUE(run_until([&] { return remove.done(); }));
    EXPECT_FALSE(box_->exists(std::string("emu/mcs/a.") + kTestMd5 + ".mc0"));
    // The pane drops the deleted row without the game being chosen again.
    EXPECT_EQ(state_rows(), (std::vector<std::string>{"Ячейка 3"}));
}

// A PNG whose header claims `width` × `height` and holds no pixels.
std::string png_header(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr("IHDR", 4);
    // PNG numbers are big-endian, highest byte first: 20000 is 0x4e20 and gives the bytes 00 00 4e
    // 20.
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr += char(value >> shift & 0xff);
    // Eight bits a channel, RGB, and the default methods. The length is given because the bytes
    // contain zeros, at which a plain C string would end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    // The chunk's length counts its data only: 4 + 4 + 5 = 13 bytes, without the four letters of
    // its type.
    png += std::string("\x00\x00\x00\x0d", 4) + ihdr;
    // The checksum covers the type and the data but not the length. It has to be right, or the
    // header would be turned down as damaged before its size mattered.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        png += char(crc >> shift & 0xff);
    return png;
}

TEST_F(Played, CoversFromTheThumbnailsFolderOrBesideTheGame) {
    // Twice the size expected in the pane, with unequal sides, so that the check also shows the
    // proportions are kept: 400x300 becomes 200x150.
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 400, 300);
    gdk_pixbuf_fill(picture, 0x336699ff);
    ASSERT_TRUE(gdk_pixbuf_save(picture, (games() + "/a.png").c_str(), "png", nullptr, nullptr));
    g_object_unref(picture);
    box_->write_file("games/b.png", "this is no picture");
    list_games();
    GtkImage* cover = GTK_IMAGE(app_->main_widget("detailcover"));
    // Covers load in the background, so this waits before looking. A hidden widget and one without
    // a pixbuf both count as "none".
    auto cover_size = [&]() -> std::string {
        EXPECT_TRUE(run_until([&] { return !played_details_pending(gui()); }));
        if (!gtk_widget_get_visible(GTK_WIDGET(cover)) ||
            gtk_image_get_storage_type(cover) != GTK_IMAGE_PIXBUF)
            return "none";
        GdkPixbuf* shown = gtk_image_get_pixbuf(cover);
        return std::to_string(gdk_pixbuf_get_width(shown)) + "x" +
               std::to_string(gdk_pixbuf_get_height(shown));
    };
    // Beside the game, scaled to the pane.
    select(0);
    EXPECT_EQ(cover_size(), "200x150");
    // Not a picture, or one too large to decode: nothing.
    select(1);
    EXPECT_EQ(cover_size(), "none");
    // 20000 by 20000 is 400 million pixels, about 1.2 GB at three bytes each, behind a file of a
    // few dozen bytes. Leaving the row and coming back makes the pane look at the new file.
    box_->write_file("games/b.png", png_header(20000, 20000));
    select(0);
    select(1);
    EXPECT_EQ(cover_size(), "none");
}

TEST_F(Played, ThePanesDividerAndTheCoversFolderSurviveARestart) {
    // Left alone, the divider follows the window and is not kept.
    ASSERT_EQ(app_->quit(), 0);
    // Read after quitting, when the preferences have been written. This is why the test quits and
    // starts by hand here instead of calling restart().
    EXPECT_EQ(real_test::read_path(box_->prefs_file()).find("Details Pane="), std::string::npos);
    app_.reset();
    start();
    // Now the divider has been moved, so its position must be kept. The covers folder is set in
    // the same run, and one restart checks both.
    gtk_paned_set_position(GTK_PANED(app_->main_widget("gamepaned")), 321);
    played_set_covers_folder(gui(), (box_->root() + "/covers").c_str());
    restart();
    EXPECT_EQ(gtk_paned_get_position(GTK_PANED(app_->main_widget("gamepaned"))), 321);
    EXPECT_EQ(played_covers_folder(gui()), box_->root() + "/covers");
    // The test never touches this setting, so it's on by default and stays on across restarts.
    EXPECT_TRUE(
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(app_->settings_widget("gamepadlist"))));
}

// The SHA-1 of the test ROM's content, without its iNES header, as a DAT gives it.
std::string content_sha1(const std::string& rom) {
    // The iNES header is 16 bytes long. A shorter string would make substr throw, so this takes
    // whole ROM files only.
    const std::string content = rom.substr(16);
    g_autofree gchar* sha1 = g_compute_checksum_for_data(
        G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(content.data()), content.size());
    // The text is copied into the returned string before g_autofree releases it.
    return sha1;
}

// A DAT file naming the test ROM's content (without its iNES header) as one game.
std::string test_rom_dat(const std::string& rom) {
    const std::string content = rom.substr(16);
    // Size, CRC-32 and SHA-1 are all taken from the same headerless bytes; a DAT entry made from
    // the whole file would not describe the content.
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size()));
    // The checksum is padded to eight hex digits, since it may begin with zeros.
    g_autofree gchar* text = g_strdup_printf(
        "<?xml version=\"1.0\"?>\n<datafile><header><name>Nintendo - Nintendo Entertainment "
        "System</name></header>\n<game name=\"Green Screen (World)\"><rom name=\"Green Screen "
        "(World).nes\" size=\"%zu\" crc=\"%08lx\" sha1=\"%s\"/></game>\n</datafile>\n",
        content.size(), crc, content_sha1(rom).c_str());
    return text;
}

// Puts the DAT where the front-end looks for them. The tests call it before listing the games, so
// the walk already finds a database to match against.
void write_test_rom_dat(const std::string& rom) {
    const std::string dats = std::string(g_get_user_data_dir()) + "/rovena/dat";
    g_mkdir_with_parents(dats.c_str(), 0700);
    const std::string dat = test_rom_dat(rom);
    ASSERT_TRUE(
        g_file_set_contents((dats + "/nes.xml").c_str(), dat.data(), gssize(dat.size()), nullptr));
}

TEST_F(Played, AnIdentifiedGameIsNamedHasItsCoverAndKeepsItsHistoryWhenRenamed) {
    write_test_rom_dat(file_bytes(rom_a_));
    GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 100, 200);
    gdk_pixbuf_fill(picture, 0x00ff00ff);
    // The thumbnails lie in a folder named after the system, with underscores for spaces, and the
    // picture is named after the game in the DAT. Nothing here is called a.png, so the cover can
    // only be found through identification.
    const std::string boxarts =
        box_->root() + "/covers/Nintendo_-_Nintendo_Entertainment_System/Named_Boxarts";
    g_mkdir_with_parents(boxarts.c_str(), 0700);
    ASSERT_TRUE(gdk_pixbuf_save(picture, (boxarts + "/Green Screen (World).png").c_str(), "png",
                                nullptr, nullptr));
    g_object_unref(picture);
    played_set_covers_folder(gui(), (box_->root() + "/covers").c_str());

    // Identified once the count says so and nothing is left to read.
    auto identified = [&] {
        // One of two: a.nes matches the DAT, and b.nes is read but matches nothing.
        return app_->status_text("sbnumber").find("Опознано: 1 из 2") != std::string::npos &&
               identification_done(gui());
    };
    list_games();
    ASSERT_TRUE(run_until(identified, 10000)) << app_->status_text("sbnumber");
    // Row 1 is chosen first so that choosing row 0 is a real change and fills the pane with the
    // name found meanwhile.
    select(1);
    select(0);
    ASSERT_STREQ(gui()->rom_path, rom_a_.c_str());
    EXPECT_EQ(label("detailname"), "Green Screen (World)");
    EXPECT_EQ(label("detailsystem"), "Система: Nintendo - Nintendo Entertainment System");
    EXPECT_EQ(label("detailident"),
              "Опознана: Green Screen (World) (Nintendo - Nintendo Entertainment System)");
    ASSERT_TRUE(run_until([&] { return !played_details_pending(gui()); }));
    GtkImage* cover = GTK_IMAGE(app_->main_widget("detailcover"));
    ASSERT_EQ(gtk_image_get_storage_type(cover), GTK_IMAGE_PIXBUF);
    // At 100x200 the picture is shown as it is, neither enlarged nor shrunk.
    EXPECT_EQ(gdk_pixbuf_get_height(gtk_image_get_pixbuf(cover)), 200);
    EXPECT_EQ(gdk_pixbuf_get_width(gtk_image_get_pixbuf(cover)), 100);

    launch();
    played_set_favourite(gui(), gui()->rom_path, true);
    // Kept under the content's SHA-1, which the file carries wherever it goes.
    const GameHistory* history = played_history_of(gui(), gui()->rom_path);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->key, "sha1:" + content_sha1(file_bytes(rom_a_)));
    // Renamed and listed again: the same game, with its plays and its star.
    ASSERT_EQ(rename(rom_a_.c_str(), (games() + "/renamed.nes").c_str()), 0);
    // The walk finds a path it hasn't seen. Only after the file has been identified again is its
    // SHA-1 known and its history found, so the test waits for both.
    refresh_list(nullptr, gui());
    ASSERT_TRUE(wait_for_walk(gui()));
    ASSERT_TRUE(run_until(identified, 10000)) << app_->status_text("sbnumber");
    // The list goes on showing file names, sorted by them, which moves the game to row 1; the
    // database name appears in the details pane.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"b.nes", "★ renamed.nes"}));
    select(0);
    select(1);
    ASSERT_STREQ(gui()->rom_path, (games() + "/renamed.nes").c_str());
    EXPECT_EQ(label("detailplays"), "Запусков: 1");
}

TEST_F(Played, PlaysKeptUnderTheDatabaseEntryJoinTheContentsKeyAtTheNextLaunch) {
    write_test_rom_dat(file_bytes(rom_a_));
    // What an earlier version kept: the game under its database entry, starred, from elsewhere.
    GameHistory old;
    // The key is built from the system and the game's name as the DAT gives them, so it can be
    // matched only once the file has been identified.
    old.key = history_game_key("Nintendo - Nintendo Entertainment System", "Green Screen (World)");
    // A path outside the listed folder, so that the record can't be found by path.
    old.path = box_->root() + "/elsewhere/green.nes";
    // The numbers are small and distinct, so a value carried over can't be taken for one made by
    // this test's launch.
    old.last_start = 1000000;
    old.plays = 3;
    old.play_seconds = 600;
    old.favourite = true;
    old.favourite_since = 2000000;
    // The file is written between two runs, so the next start reads it and no running front-end
    // holds another history.
    ASSERT_EQ(app_->quit(), 0);
    app_.reset();
    const std::string history_file = std::string(g_get_user_data_dir()) + "/rovena/history.ini";
    const std::string text = format_history({old});
    ASSERT_TRUE(
        g_file_set_contents(history_file.c_str(), text.data(), gssize(text.size()), nullptr));
    start();

    list_games();
    ASSERT_TRUE(run_until(
        [&] {
            return app_->status_text("sbnumber").find("Опознано: 1 из 2") != std::string::npos &&
                   identification_done(gui());
        },
        10000))
        << app_->status_text("sbnumber");
    // Shown as it was before any launch: its star and its plays.
    EXPECT_EQ(drawn(), (std::vector<std::string>{"★ a.nes", "b.nes"}));
    select(1);
    select(0);
    EXPECT_EQ(label("detailplays"), "Запусков: 3");

    // The launch moves the record to the content's key and adds to it: 3 plays become 4, the star
    // keeps its date, and the path becomes the one just launched.
    launch();
    const std::string key = "sha1:" + content_sha1(file_bytes(rom_a_));
    const GameHistory* history = played_history_of(gui(), rom_a_.c_str());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->key, key);
    EXPECT_EQ(history->plays, 4);
    EXPECT_TRUE(history->favourite);
    EXPECT_EQ(history->favourite_since, 2000000);
    EXPECT_EQ(history->path, rom_a_);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"★ a.nes", "b.nes"}));
    // The file holds the game once, under the new key.
    std::string problem;
    // Parsed back from disk. A single record shows that the old one was moved, not copied and left
    // behind.
    const std::string saved = file_bytes(history_file);
    std::vector<GameHistory> games = parse_history(saved.data(), saved.size(), &problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].key, key);
    EXPECT_EQ(games[0].plays, 4);
}

// A joystick whose records the test writes into a pipe.
struct Pipe {
    // -1 stands for a closed end. A closed write end is what tells one_pad() to make a new pipe.
    int read_fd = -1, write_fd = -1;
};
Pipe& pad_pipe() {
    // One pipe for the whole process, because the source given to the front-end is a plain
    // function with no data of its own.
    static Pipe pipe;
    return pipe;
}

// The pad stays plugged in while the front-end closes and opens it again (the window's activity
// may flicker as the window manager settles): each opening reads a copy of the same pipe, so
// events sent meanwhile wait for the next one. A pad unplugged (its end closed) is plugged in
// anew at the next opening.
std::vector<OpenedJoystick> one_pad() {
    if (pad_pipe().write_fd < 0) {
        int fds[2];
        // Non-blocking, so that reading while no event waits returns at once and doesn't stop the
        // main loop.
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return {};
        // The old read end is still open after an unplugging and is closed here, or each
        // replugging would leak a descriptor.
        if (pad_pipe().read_fd >= 0)
            close(pad_pipe().read_fd);
        pad_pipe() = {fds[0], fds[1]};
    }
    OpenedJoystick pad;
    pad.device.name = "Test pad";
    // Of the eight axes two belong to the hat. The test sends the hat's vertical movement as axis
    // 7 and the stick's as axis 1.
    pad.device.axes = 8;
    pad.device.buttons = 11;
    pad.device.evdev_axes = 8;
    pad.device.evdev_hat_axes = 2;
    // The front-end gets a descriptor of its own to close; the pipe and any events in it live on
    // through the one kept here.
    pad.fd = fcntl(pad_pipe().read_fd, F_DUPFD_CLOEXEC, 0);
    if (pad.fd < 0)
        return {};
    return {pad};
}

// Needs the pipe that one_pad() makes, so the front-end must have opened the pad first. The record
// is written whole, as joydev delivers them, with its time left at zero.
void send(unsigned type, int number, int value) {
    js_event event = {};
    event.type = uint8_t(type);
    event.number = uint8_t(number);
    event.value = int16_t(value);
    ASSERT_EQ(write(pad_pipe().write_fd, &event, sizeof event), ssize_t(sizeof event));
}

TEST_F(Played, AJoystickDrivesTheListWhileTheWindowIsActive) {
    // Makes eight rows in all, so the stick has room to repeat to row 3 and beyond.
    for (int i = 0; i < 6; ++i)
        box_->write_file("games/c" + std::to_string(i) + ".nes", "x");
    list_games();
    select(0);
    // Set before the window is presented again, so the pad opened for the active window is the
    // test's own and not a real one.
    set_gamepad_source(gui(), one_pad);
    gtk_window_present(GTK_WINDOW(gui()->main_window));
    ASSERT_TRUE(run_until([&] { return gamepad_listening(gui()); }))
        << "the main window never became active";

    // The hat down once, then up.
    send(JS_EVENT_AXIS, 7, 32767);
    // Centred at once, before a held hat would begin to repeat: one press moves one row.
    send(JS_EVENT_AXIS, 7, 0);
    ASSERT_TRUE(run_until([&] { return cursor_row() == 1; }))
        << "active " << gtk_window_is_active(GTK_WINDOW(gui()->main_window)) << " grab "
        << (gtk_grab_get_current() != nullptr ? G_OBJECT_TYPE_NAME(gtk_grab_get_current()) : "-")
        << " listening " << gamepad_listening(gui()) << " row " << cursor_row();
    send(JS_EVENT_AXIS, 7, -32767);
    send(JS_EVENT_AXIS, 7, 0);
    ASSERT_TRUE(run_until([&] { return cursor_row() == 0; }));
    // The stick held down repeats until let go.
    send(JS_EVENT_AXIS, 1, 32767);
    // A single event takes the cursor down three rows or more, which only repeating can do.
    ASSERT_TRUE(run_until([&] { return cursor_row() >= 3; }, 3000));
    send(JS_EVENT_AXIS, 1, 0);
    flush_events();
    // Noted after the flush, so that a step already under way isn't taken for one made after
    // letting go.
    const int stopped = cursor_row();
    // A condition that never holds just runs the main loop for 400 ms, time enough for a repeat
    // still going to show itself.
    run_until([] { return false; }, 400);
    EXPECT_EQ(cursor_row(), stopped);

    // The second button goes to the details (a state gives them a button), and back.
    box_->write_file(std::string("emu/mcs/a.") + kTestMd5 + ".mc1", "junk");
    // The cursor is on a lower row by now, so this is a change and the pane finds the state just
    // written. Junk is enough, since unreadable states are listed with a button too.
    select(0);
    ASSERT_EQ(state_rows().size(), 1u);
    send(JS_EVENT_BUTTON, 1, 1);
    send(JS_EVENT_BUTTON, 1, 0);
    GtkWidget* details = app_->main_widget("detailsscroll");
    ASSERT_TRUE(run_until([&] {
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(gui()->main_window));
        // The focus may be on any widget inside the pane, so its ancestry is checked and not one
        // particular widget.
        return focus != nullptr && gtk_widget_is_ancestor(focus, details);
    }));
    send(JS_EVENT_BUTTON, 1, 1);
    ASSERT_TRUE(run_until(
        [&] { return gtk_window_get_focus(GTK_WINDOW(gui()->main_window)) == gui()->game_view; }));

    // The first button launches the selected game, as Enter does.
    const int runs = box_->emulator_runs();
    send(JS_EVENT_BUTTON, 0, 1);
    // Both conditions are needed: `executing` may still be 0 before the launch begins, and the run
    // is counted before the emulator has ended.
    ASSERT_TRUE(run_until(
        [&] { return box_->emulator_runs() == runs + 1 && gui()->executing == 0; }, 10000));
    EXPECT_EQ(box_->last_arguments().back(), rom_a_);

    // Gone while held: nothing moves on, nothing breaks.
    gtk_window_present(GTK_WINDOW(gui()->main_window));
    // The game may have taken the focus, and the pad is listened to only while the window is
    // active.
    ASSERT_TRUE(run_until([&] { return gamepad_listening(gui()); }));
    select(0);
    send(JS_EVENT_AXIS, 7, 32767);
    ASSERT_TRUE(run_until([&] { return cursor_row() == 1; }));
    // With the only write end closed, the reader meets the end of the file, as when a pad is
    // pulled out. The hat was never centred, so a repeat not cancelled would go on moving the
    // cursor.
    close(pad_pipe().write_fd);
    // Marks the pad as unplugged, so the next opening makes a new pipe.
    pad_pipe().write_fd = -1;
    run_until([] { return false; }, 700);
    EXPECT_EQ(cursor_row(), 1);

    // Turned off in the preferences: the devices are let go.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app_->settings_widget("gamepadlist")), FALSE);
    EXPECT_FALSE(gamepad_listening(gui()));
    // Takes the test's function out again, so that no later opening calls it.
    set_gamepad_source(gui(), nullptr);
}

} // namespace
