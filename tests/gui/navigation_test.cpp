// Navigation of the main window: global sections, the selected system's pages swapped into
// their boxes, the selected game in the status bar, and the first selections at start-up.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "harness.h"
#include "settings_helpers.h"
#include "shell/navigation.h"

namespace {

using namespace settings_test;

std::vector<GtkWidget*> children(GtkWidget* box) {
    GList* list = gtk_container_get_children(GTK_CONTAINER(box));
    std::vector<GtkWidget*> out;
    for (GList* l = list; l; l = l->next)
        out.push_back(GTK_WIDGET(l->data));
    g_list_free(list);
    return out;
}

GtkWidget* ntsc_page(App& app) {
    return gtk_notebook_get_nth_page(GTK_NOTEBOOK(app.gui()->system_notebook), 4);
}

TEST(Navigation, StartUpSelectsTheFirstSystemAndSection) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_STREQ(app.gui()->system_id, "-lynx");
    EXPECT_STREQ(app.gui()->system_name, "Atari Lynx");
    EXPECT_EQ(app.gui()->system_type, 0);
    EXPECT_EQ(children(app.main_widget("embox")),
              std::vector<GtkWidget*>{app.system_widget("-lynx")});
    EXPECT_EQ(children(app.main_widget("inputbox")),
              std::vector<GtkWidget*>{app.system_widget("lynxinputbox")});
    EXPECT_TRUE(gtk_widget_get_visible(app.gui()->system_notebook));
    EXPECT_FALSE(gtk_widget_get_visible(ntsc_page(app)));
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(
                  gtk_tree_view_get_selection(GTK_TREE_VIEW(app.gui()->global_view))),
              1);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(app.gui()->global_notebook)), 0);
    GList* chain = nullptr;
    ASSERT_TRUE(gtk_container_get_focus_chain(GTK_CONTAINER(app.main_widget("vbox2")), &chain));
    ASSERT_EQ(g_list_length(chain), 1u);
    EXPECT_EQ(chain->data, app.gui()->game_view);
    g_list_free(chain);
}

TEST(Navigation, EachGlobalSectionShowsItsPage) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkTreeView* view = GTK_TREE_VIEW(app.gui()->global_view);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    const char* names[] = {"Сетевая игра", "Видео",     "Звук",          "Разное",
                           "Управление",   "Перемотка", "Экранное меню", "Пути"};
    // Backwards, so that every step moves to another page.
    for (int row = 7; row >= 0; --row) {
        SCOPED_TRACE(names[row]);
        GtkTreeIter iter;
        ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, row));
        gchar* name = nullptr;
        gtk_tree_model_get(model, &iter, 0, &name, -1);
        EXPECT_STREQ(name, names[row]);
        g_free(name);
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &iter);
        EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(app.gui()->global_notebook)), row);
    }
    // Losing the selection leaves the page as it is.
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(view));
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(app.gui()->global_notebook)), 0);
}

TEST(Navigation, SystemPagesAreSwappedAndKeptAlive) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkWidget* embox = app.main_widget("embox");
    GtkWidget* inputbox = app.main_widget("inputbox");
    GtkWidget* nes = app.system_widget("-nes");
    GtkWidget* nes_input = app.system_widget("nesinputbox");
    g_object_add_weak_pointer(G_OBJECT(nes), reinterpret_cast<gpointer*>(&nes));
    g_object_add_weak_pointer(G_OBJECT(nes_input), reinterpret_cast<gpointer*>(&nes_input));

    ASSERT_TRUE(select_system(app, "-nes"));
    GtkTreeSelection* selection =
        gtk_tree_view_get_selection(GTK_TREE_VIEW(app.gui()->system_view));
    // The handler again on the selected row: removed and added once more.
    system_selected(selection, app.gui());
    EXPECT_EQ(children(embox), std::vector<GtkWidget*>{nes});
    EXPECT_EQ(children(inputbox), std::vector<GtkWidget*>{nes_input});
    gboolean expand = TRUE, fill = TRUE;
    guint padding = 1;
    GtkPackType pack = GTK_PACK_END;
    gtk_box_query_child_packing(GTK_BOX(inputbox), nes_input, &expand, &fill, &padding, &pack);
    EXPECT_FALSE(expand);
    EXPECT_FALSE(fill);
    EXPECT_EQ(padding, 0u);
    EXPECT_EQ(pack, GTK_PACK_START);

    // Away and back, twice: the pages out of their boxes live on and come back.
    for (int round = 0; round < 2; ++round) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(app.gui()->system_notebook), 2);
        ASSERT_TRUE(select_system(app, "-gb"));
        ASSERT_NE(nes, nullptr);
        ASSERT_NE(nes_input, nullptr);
        EXPECT_EQ(gtk_widget_get_parent(nes), nullptr);
        EXPECT_EQ(gtk_widget_get_parent(nes_input), nullptr);
        EXPECT_EQ(children(embox), std::vector<GtkWidget*>{app.system_widget("-gb")});
        EXPECT_EQ(children(inputbox), std::vector<GtkWidget*>{app.system_widget("gbinputbox")});
        EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(app.gui()->system_notebook)), 0);
        ASSERT_TRUE(select_system(app, "-nes"));
        EXPECT_EQ(children(embox), std::vector<GtkWidget*>{nes});
        EXPECT_EQ(children(inputbox), std::vector<GtkWidget*>{nes_input});
    }
    g_object_remove_weak_pointer(G_OBJECT(nes), reinterpret_cast<gpointer*>(&nes));
    g_object_remove_weak_pointer(G_OBJECT(nes_input), reinterpret_cast<gpointer*>(&nes_input));
}

TEST(Navigation, EverySystemHasItsPagesAndOnlyTheNesItsNtscPage) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    const struct {
        const char* id;
        const char* input;
        int type;
    } systems[] = {{"-lynx", "lynxinputbox", 0},
                   {"-gb", "gbinputbox", 1},
                   {"-gba", "gbainputbox", 2},
                   {"-ngp", "ngpinputbox", 3},
                   {"-nes", "nesinputbox", 4},
                   {"-pce", "pceinputbox", 5},
                   {"-pcefast", "pcefastinputbox", 6},
                   {"-pcfx", "pcfxinputbox", 7},
                   {"-gg", "gginputbox", 8},
                   {"-md", "mdinputbox", 9},
                   {"-sms", "smsinputbox", 10},
                   {"-ss", "ssinputbox", 11},
                   {"-psx", "psxinputbox", 12},
                   {"-snes", "snesinputbox", 13},
                   {"-snesfaust", "snesfaustinputbox", 14},
                   {"-vb", "vbinputbox", 15},
                   {"-wswan", "wswaninputbox", 16},
                   {"-nes", "nesinputbox", 4}};
    for (const auto& s : systems) {
        SCOPED_TRACE(s.id);
        ASSERT_TRUE(select_system(app, s.id));
        EXPECT_STREQ(app.gui()->system_id, s.id);
        EXPECT_EQ(app.gui()->system_type, s.type);
        EXPECT_EQ(children(app.main_widget("embox")),
                  std::vector<GtkWidget*>{app.system_widget(s.id)});
        EXPECT_EQ(children(app.main_widget("inputbox")),
                  std::vector<GtkWidget*>{app.system_widget(s.input)});
        EXPECT_EQ(gtk_widget_get_visible(ntsc_page(app)), s.type == 4);
    }
}

TEST(Navigation, WithEverySystemHiddenNothingIsSelectedOrShown) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkListStore* systems =
        GTK_LIST_STORE(gtk_builder_get_object(app.gui()->main_builder, "liststore3"));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(systems), &iter); ok;
         ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(systems), &iter))
        gtk_list_store_set(systems, &iter, 3, FALSE, -1);
    select_rows(app.gui());
    EXPECT_FALSE(gtk_widget_get_visible(app.gui()->system_notebook));
    // Shown again, the first row is selected and the notebook comes back.
    gtk_tree_model_get_iter_first(GTK_TREE_MODEL(systems), &iter);
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(systems), &iter, nullptr, 9));
    gtk_list_store_set(systems, &iter, 3, TRUE, -1);
    select_rows(app.gui());
    EXPECT_TRUE(gtk_widget_get_visible(app.gui()->system_notebook));
    EXPECT_STREQ(app.gui()->system_id, "-md");
    EXPECT_EQ(children(app.main_widget("embox")),
              std::vector<GtkWidget*>{app.system_widget("-md")});
}

TEST(Navigation, SelectedGameIsNamedInTheStatusBar) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkListStore* store = app.gui()->game_store;
    const char* games[][2] = {{"Alpha (E).nes", "/games/Alpha (E).nes"},
                              {"Бета.gb", "/игры/Бета.gb"},
                              {"\xff\xfe.sms", "/games/\xff\xfe.sms"}}; // not UTF-8 on disk
    const char* shown[] = {" Выбранная игра: Alpha (E).nes", " Выбранная игра: Бета.gb",
                           " Выбранная игра: \xef\xbf\xbd\xef\xbf\xbd.sms"};
    for (auto& g : games)
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, g[0], 1, g[1], -1);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(app.gui()->game_view));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        GtkTreeIter iter;
        ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &iter, nullptr, row));
        gtk_tree_selection_select_iter(selection, &iter);
        EXPECT_EQ(app.status_text("sbname"), shown[row]);
        EXPECT_STREQ(app.gui()->rom_name, games[row][0]);
        EXPECT_STREQ(app.gui()->rom_path, games[row][1]);
    }
    // One message at a time: popping it leaves nothing, not an older game's name.
    gtk_statusbar_pop(GTK_STATUSBAR(app.main_widget("sbname")), 1);
    EXPECT_EQ(app.status_text("sbname"), "");
    // Without a selected row nothing changes; the last game stays the one to launch.
    gtk_tree_selection_unselect_all(selection);
    EXPECT_STREQ(app.gui()->rom_path, games[2][1]);
}

} // namespace
