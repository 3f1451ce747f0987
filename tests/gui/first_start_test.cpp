// What a first start shows: with no folder remembered, the game list says how to begin.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "harness.h"
#include "library/library.h"

namespace {

const char kHint[] = "Добавьте папку с играми кнопкой «Добавить папку».";

// The visible flag alone stays set when a parent is hidden, so the widget must also be mapped to
// count as shown. A missing widget counts as not shown.
bool hint_shown(App& app) {
    GtkWidget* hint = app.main_widget("gamelisthint");
    return hint != nullptr && gtk_widget_get_visible(hint) && gtk_widget_get_mapped(hint);
}

TEST(FirstStart, TheEmptyListSaysHowToBeginUntilAFolderIsThere) {
    Sandbox box;
    box.prepare_emulator_files();
    box.write_file("games/a.nes", "");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    flush_events();
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(app.main_widget("gamelisthint"))), kHint);
    EXPECT_TRUE(hint_shown(app));
    // The empty a.nes gives the walk one game to list. The hint is checked only after the walk has
    // ended, because the list is filled while the main loop runs.
    add_combo(GTK_COMBO_BOX(app.gui()->folder_combo), (box.root() + "/games").c_str());
    ASSERT_TRUE(wait_for_walk(app.gui()));
    EXPECT_FALSE(hint_shown(app));
    remove_folder(nullptr, app.gui());
    flush_events();
    EXPECT_TRUE(hint_shown(app));
}

TEST(FirstStart, RememberedFoldersNeedNoHint) {
    Sandbox box;
    box.prepare_emulator_files();
    box.write_file("games/a.nes", "");
    std::string folder = Sandbox::config_dir() + "/rovena";
    g_mkdir_with_parents(folder.c_str(), 0700);
    // The file has to be in place before App is constructed, since the constructor runs start-up
    // and then waits for the walk of a remembered folder.
    ASSERT_TRUE(g_file_set_contents((folder + "/rovena.ini").c_str(),
                                    ("[GUI]\nFolders=" + box.root() + "/games;\n").c_str(), -1,
                                    nullptr));
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    flush_events();
    EXPECT_FALSE(hint_shown(app));
}

} // namespace
