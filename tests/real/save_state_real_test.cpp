// A state the real emulator saves (F5 in its window) is found under the name the front-end
// computes for the game, and its picture is the game's screen.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "harness.h"
#include "library/history.h"
#include "library/library.h"
#include "library/played.h"
#include "library/save_states.h"
#include "library/state_file.h"
#include "real_helpers.h"

namespace {

using namespace real_test;

// Looks an emulator setting up by its bare name, without the leading dash that widget names such
// as "-sound" carry. A name missing from the table gives null, and the text still belongs to the
// table.
const char* option(App& app, const char* name) {
    return static_cast<const char*>(g_hash_table_lookup(app.gui()->option_values, name));
}

TEST(RealSaveState, AStateSavedInTheEmulatorIsFoundAndShowsTheScreen) {
    Sandbox box;
    box.use_emulator(real_emulator());
    const std::string rom = write_test_rom(box, "test.nes");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app.main_widget("-sound")), FALSE);

    launch(app, rom);
    GPid pid = emulator_child();
    ASSERT_GT(pid, 0) << app.frontend_log();
    // F5 has to come first: F12 ends the emulator, and every later check needs the state file
    // written before that.
    ASSERT_TRUE(hold_key_in_window(pid, "F5")) << "no emulator window";
    ASSERT_TRUE(hold_key_in_window(pid, "F12"));
    ASSERT_TRUE(run_until([&] { return app.gui()->executing == 0; }, 20000));

    // The launch is in the history.
    const GameHistory* played = played_history_of(app.gui(), rom.c_str());
    // Stops the test here when the launch left no record, since the next lines read through the
    // pointer.
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->plays, 1);
    EXPECT_GT(played->last_start, 0);

    // The emulator's own settings name the folder and the file.
    StateNaming naming{app.gui()->emulator_home, option(app, "filesys.path_state"),
                       option(app, "filesys.fname_state"), "nes"};
    EXPECT_EQ(naming.path_state, "mcs");
    EXPECT_EQ(naming.fname_state, "%f.%M%X");
    const std::string md5 = emulator_game_md5(rom.c_str());
    // An MD5 is 32 hex digits. An empty result would turn the first search below into the second
    // one, which runs without a hash.
    ASSERT_EQ(md5.size(), 32u);
    std::vector<SaveStateFile> states = find_save_states(naming, rom.c_str(), md5);
    ASSERT_EQ(states.size(), 1u) << app.emulator_log();
    EXPECT_EQ(states[0].slot, 0);
    // For test.nes the pattern "%f.%M%X" becomes "test." + hash + ".mc0". It has no dot between %M
    // and %X, so the dot before "mc0" comes from the expansion.
    EXPECT_EQ(states[0].path, box.emu_dir() + "/mcs/test." + md5 + ".mc0");
    // Without the hash the same file is found by its 32 digits.
    std::vector<SaveStateFile> unhashed = find_save_states(naming, rom.c_str(), "");
    ASSERT_EQ(unhashed.size(), 1u);
    EXPECT_EQ(unhashed[0].path, states[0].path);

    SaveStateHeader header;
    ASSERT_TRUE(read_state_file_header(states[0].path.c_str(), &header));
    // GLib counts microseconds, the header seconds. The allowance of 120 seconds covers the time
    // the run itself took.
    EXPECT_GE(header.saved_time, gint64(g_get_real_time() / G_USEC_PER_SEC) - 120);
    ASSERT_EQ(header.width, 256u);
    ASSERT_EQ(header.height, 224u);
    ASSERT_EQ(header.rgb.size(), 256u * 224 * 3);
    // Row 112, column 128 of a packed image with 3 bytes a pixel: (112 * 256 + 128) * 3 = byte
    // 86400 of 172032.
    const size_t centre = (112 * 256 + 128) * 3;
    EXPECT_EQ(std::vector<uint8_t>(header.rgb.begin() + long(centre),
                                   header.rgb.begin() + long(centre) + 3),
              (std::vector<uint8_t>{76, 220, 72}));

    // The details pane of the game shows that state with its picture, and the play.
    add_combo(GTK_COMBO_BOX(app.gui()->folder_combo), box.root().c_str());
    ASSERT_TRUE(wait_for_walk(app.gui()));
    // The test selects no row itself, so this makes sure the pane checked below belongs to
    // test.nes.
    ASSERT_STREQ(app.gui()->rom_path, rom.c_str());
    ASSERT_TRUE(run_until([&] { return !played_details_pending(app.gui()); }));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(app.main_widget("detailplays"))), "Запусков: 1");
    std::vector<GtkWidget*> rows = children_of(app.main_widget("detailstates"));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(GTK_IS_HBOX(rows[0]));
    GtkImage* picture = GTK_IMAGE(children_of(rows[0])[0]);
    ASSERT_EQ(gtk_image_get_storage_type(picture), GTK_IMAGE_PIXBUF);
    GdkPixbuf* shown = gtk_image_get_pixbuf(picture);
    EXPECT_EQ(gdk_pixbuf_get_width(shown), 160);
    // Rows of a pixbuf may be padded, so the row is reached through the rowstride and the column
    // through the channel count. Column 80 is the middle of a picture 160 wide.
    const guchar* pixel = gdk_pixbuf_get_pixels(shown) +
                          gdk_pixbuf_get_height(shown) / 2 * gdk_pixbuf_get_rowstride(shown) +
                          80 * gdk_pixbuf_get_n_channels(shown);
    // The same colour as at the centre of the state's own picture, so neither the scaling nor the
    // channel order has changed it.
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>{76, 220, 72}));
}

} // namespace
