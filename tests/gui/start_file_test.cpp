// `rovena FILE`: the file's folder is listed, the file selected and launched as Enter would.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "harness.h"
#include "library/library.h"
#include "shell/startup.h"

namespace {

std::vector<std::string> folder_rows(GuiState* gui) {
    std::vector<std::string> rows;
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(gui->folder_combo));
    GtkTreeIter iter;
    for (bool more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        rows.push_back(text ? text : "");
        g_free(text);
    }
    return rows;
}

class StartFile : public testing::Test {
  protected:
    void SetUp() override {
        box_.prepare_emulator_files();
        for (const char* name : {"a.nes", "b.nes", "notes.txt"})
            box_.write_file(std::string("games/") + name, "");
    }
    std::string games() { return box_.root() + "/games"; }
    // Opens the file as the command line does and waits for the emulator's run to end.
    void open_and_wait(App& app, const std::string& file) {
        open_start_file(app.gui(), file.c_str());
        ASSERT_TRUE(run_until(
            [&] { return app.gui()->executing == 0 && !box_.last_arguments().empty(); }, 10000));
    }

    Sandbox box_;
};

TEST_F(StartFile, TheFilesFolderIsListedAndTheFileSelectedAndLaunched) {
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    open_and_wait(app, games() + "/b.nes");
    EXPECT_EQ(box_.last_arguments().back(), games() + "/b.nes");
    EXPECT_EQ(folder_rows(app.gui()), std::vector<std::string>{games()});
    EXPECT_STREQ(app.gui()->rom_dir, games().c_str());
    EXPECT_STREQ(app.gui()->rom_path, (games() + "/b.nes").c_str()); // the selected row
    EXPECT_EQ(app.status_text("sbname"), " Выбранная игра: b.nes");
}

TEST_F(StartFile, ARememberedFolderIsShownAgainNotAddedTwice) {
    box_.write_file("other/c.nes", "");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    GtkComboBox* folders = GTK_COMBO_BOX(app.gui()->folder_combo);
    add_combo(folders, games().c_str());
    ASSERT_TRUE(wait_for_walk(app.gui()));
    add_combo(folders, (box_.root() + "/other").c_str()); // another folder is shown
    ASSERT_TRUE(wait_for_walk(app.gui()));
    open_and_wait(app, games() + "/a.nes");
    EXPECT_EQ(folder_rows(app.gui()), (std::vector<std::string>{box_.root() + "/other", games()}));
    EXPECT_STREQ(app.gui()->rom_dir, games().c_str());
    EXPECT_STREQ(app.gui()->rom_path, (games() + "/a.nes").c_str());
    EXPECT_EQ(box_.last_arguments().back(), games() + "/a.nes");
}

// A file the list's filter leaves out is the user's choice all the same: it is launched, the
// list stays as its filter makes it.
TEST_F(StartFile, AFileTheFilterLeavesOutIsLaunchedAllTheSame) {
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    on_radiomenucue_activate(nullptr, app.gui());
    open_and_wait(app, games() + "/notes.txt");
    EXPECT_EQ(box_.last_arguments().back(), games() + "/notes.txt");
    EXPECT_STREQ(app.gui()->rom_path, (games() + "/a.nes").c_str()); // the first game
}

} // namespace
