// Navigation of the main window: global sections, the selected system's pages swapped into
// their boxes, the selected game in the status bar, and the first selections at start-up.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "harness.h"
#include "settings_helpers.h"
#include "shell/handlers.h"
#include "shell/navigation.h"

namespace {

using namespace settings_test;

// Drives the main window through its real widgets and handlers, then reads back what they leave in
// GuiState, the page boxes, the menus and the status bar. Each test makes its own Sandbox and then
// its own App, and checks status() before touching a widget, so no state passes between tests.
// Systems are chosen with select_system or select_rows, after which the children of embox and
// inputbox tell which pages are in place. Helpers between the tests walk widget trees, count
// signals and look handlers up by name. ntsc_page returns page 4 of the system notebook, expected
// to be visible just for system type 4.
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
    // The whole child list is compared, not just its first entry, so a second page left in the box
    // would fail too.
    EXPECT_EQ(children_of(app.main_widget("embox")),
              std::vector<GtkWidget*>{app.system_widget("-lynx")});
    EXPECT_EQ(children_of(app.main_widget("inputbox")),
              std::vector<GtkWidget*>{app.system_widget("lynxinputbox")});
    EXPECT_TRUE(gtk_widget_get_visible(app.gui()->system_notebook));
    EXPECT_FALSE(gtk_widget_get_visible(ntsc_page(app)));
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(
                  gtk_tree_view_get_selection(GTK_TREE_VIEW(app.gui()->global_view))),
              1);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(app.gui()->global_notebook)), 0);
    GList* chain = nullptr;
    // GTK returns TRUE here only when a focus chain was set explicitly on the container. The list
    // belongs to the caller and is freed below; the widgets in it do not.
    ASSERT_TRUE(gtk_container_get_focus_chain(GTK_CONTAINER(app.main_widget("vbox2")), &chain));
    ASSERT_EQ(g_list_length(chain), 1u);
    // The pane that holds the list and the game's details.
    EXPECT_EQ(chain->data, app.main_widget("gamepaned"));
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
        // Start-up leaves row 0 selected, so the first step goes from page 0 to 7 and the last
        // from 1 to 0. The iterator comes from the view's own model, as the selection requires.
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
    // GLib sets the variable to null when the widget is destroyed. Taking a page out of its box
    // drops the box's reference, so unless something else holds one the page dies, and the null
    // checks in the loop below show it.
    g_object_add_weak_pointer(G_OBJECT(nes), reinterpret_cast<gpointer*>(&nes));
    g_object_add_weak_pointer(G_OBJECT(nes_input), reinterpret_cast<gpointer*>(&nes_input));

    ASSERT_TRUE(select_system(app, "-nes"));
    GtkTreeSelection* selection =
        gtk_tree_view_get_selection(GTK_TREE_VIEW(app.gui()->system_view));
    // The handler again on the selected row: removed and added once more.
    system_selected(selection, app.gui());
    EXPECT_EQ(children_of(embox), std::vector<GtkWidget*>{nes});
    EXPECT_EQ(children_of(inputbox), std::vector<GtkWidget*>{nes_input});
    // The starting values are the opposite of those expected (TRUE, TRUE, 1, GTK_PACK_END), so the
    // checks pass only if the query really wrote the packing of a page that was removed and added
    // again.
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
        // Moves off the first page so that the check for page 0 after the switch means something:
        // choosing another system has to bring the notebook back from page 2 to 0.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(app.gui()->system_notebook), 2);
        ASSERT_TRUE(select_system(app, "-gb"));
        ASSERT_NE(nes, nullptr);
        ASSERT_NE(nes_input, nullptr);
        // A null parent shows that the page was taken out of its box, not merely hidden inside it.
        EXPECT_EQ(gtk_widget_get_parent(nes), nullptr);
        EXPECT_EQ(gtk_widget_get_parent(nes_input), nullptr);
        EXPECT_EQ(children_of(embox), std::vector<GtkWidget*>{app.system_widget("-gb")});
        EXPECT_EQ(children_of(inputbox), std::vector<GtkWidget*>{app.system_widget("gbinputbox")});
        EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(app.gui()->system_notebook)), 0);
        ASSERT_TRUE(select_system(app, "-nes"));
        EXPECT_EQ(children_of(embox), std::vector<GtkWidget*>{nes});
        EXPECT_EQ(children_of(inputbox), std::vector<GtkWidget*>{nes_input});
    }
    // The weak pointers hold the addresses of two locals, which go out of scope before App
    // destroys its widgets. Left registered, GLib would write null through dangling addresses.
    g_object_remove_weak_pointer(G_OBJECT(nes), reinterpret_cast<gpointer*>(&nes));
    g_object_remove_weak_pointer(G_OBJECT(nes_input), reinterpret_cast<gpointer*>(&nes_input));
}

TEST(Navigation, EverySystemHasItsPagesAndOnlyTheNesItsNtscPage) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    // The type of each system is its position in the list, 0 to 16. The NES comes once more at the
    // end, after the Wonderswan entry with type 16, so its NTSC page must also return after having
    // been hidden.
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
        // The first step selects the system that start-up already selected; the following ones
        // replace the pages of the system before them.
        ASSERT_TRUE(select_system(app, s.id));
        EXPECT_STREQ(app.gui()->system_id, s.id);
        EXPECT_EQ(app.gui()->system_type, s.type);
        EXPECT_EQ(children_of(app.main_widget("embox")),
                  std::vector<GtkWidget*>{app.system_widget(s.id)});
        EXPECT_EQ(children_of(app.main_widget("inputbox")),
                  std::vector<GtkWidget*>{app.system_widget(s.input)});
        // Compared in both directions: the page must appear for type 4 and be hidden again as soon
        // as type 5 follows.
        EXPECT_EQ(gtk_widget_get_visible(ntsc_page(app)), s.type == 4);
    }
}

TEST(Navigation, WithEverySystemHiddenNothingIsSelectedOrShown) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    // The rows are edited in the underlying list store, not in the filtered model the view shows.
    // The test relies on column 3 deciding whether a row is listed.
    GtkListStore* systems =
        GTK_LIST_STORE(gtk_builder_get_object(app.gui()->main_builder, "liststore3"));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(systems), &iter); ok;
         ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(systems), &iter))
        gtk_list_store_set(systems, &iter, 3, FALSE, -1);
    // Makes the selections again after the rows changed. With no system row left to select, it has
    // to hide the notebook instead of leaving the last system's pages in view.
    select_rows(app.gui());
    EXPECT_FALSE(gtk_widget_get_visible(app.gui()->system_notebook));
    // Shown again, the first row is selected and the notebook comes back.
    gtk_tree_model_get_iter_first(GTK_TREE_MODEL(systems), &iter);
    // The iterator is invalid after the loop ran off the end, so it is fetched anew. Row 9 of the
    // store is the only one made visible, which makes it the first row of the filtered list:
    // system_id must become -md.
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(systems), &iter, nullptr, 9));
    gtk_list_store_set(systems, &iter, 3, TRUE, -1);
    select_rows(app.gui());
    EXPECT_TRUE(gtk_widget_get_visible(app.gui()->system_notebook));
    EXPECT_STREQ(app.gui()->system_id, "-md");
    EXPECT_EQ(children_of(app.main_widget("embox")),
              std::vector<GtkWidget*>{app.system_widget("-md")});
}

// Tooltip texts of every widget below `widget` that has one.
void tooltip_widgets(GtkWidget* widget, std::vector<GtkWidget*>* out) {
    // A widget is stored before those below it, so the order is parent first. That order is the
    // same for the texts, which are later compared by index.
    if (gtk_widget_get_has_tooltip(widget))
        out->push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        // The returned list is a new one and must be freed; the children themselves still belong
        // to the container.
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* l = children; l != nullptr; l = l->next)
            tooltip_widgets(GTK_WIDGET(l->data), out);
        g_list_free(children);
    }
}

TEST(Navigation, ShowingAPageAgainLeavesItsTooltipsAsTheyWere) {
    // Each notification of a changed tooltip reaches a screen reader as a changed description.
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    ASSERT_TRUE(select_system(app, "-nes"));
    std::vector<GtkWidget*> widgets;
    tooltip_widgets(app.system_widget("-nes"), &widgets);
    // Guards against an empty or nearly empty walk, with which the loops below would pass without
    // having checked anything.
    ASSERT_GT(widgets.size(), 10u);
    std::vector<std::string> texts;
    int notified = 0;
    for (GtkWidget* widget : widgets) {
        g_autofree gchar* text = gtk_widget_get_tooltip_text(widget);
        texts.push_back(text != nullptr ? text : "");
        // Connected after the page was shown for the first time, so only notifications caused by
        // leaving it and coming back are counted. The plus sign turns the lambda into a plain
        // function pointer, which G_CALLBACK needs.
        g_signal_connect(
            widget, "notify::tooltip-text",
            G_CALLBACK(+[](GObject*, GParamSpec*, gpointer count) { ++*static_cast<int*>(count); }),
            &notified);
    }
    // Goes away and comes back, since selecting the NES again is the step that could set its
    // tooltips anew.
    ASSERT_TRUE(select_system(app, "-md"));
    ASSERT_TRUE(select_system(app, "-nes"));
    flush_events();
    EXPECT_EQ(notified, 0);
    for (size_t i = 0; i < widgets.size(); ++i) {
        g_autofree gchar* text = gtk_widget_get_tooltip_text(widgets[i]);
        EXPECT_EQ(text != nullptr ? text : "", texts[i]) << i;
    }
    // The handlers point at the local counter, which is gone before App destroys the widgets. They
    // are found by that data pointer, so no handler ids have to be kept.
    for (GtkWidget* widget : widgets)
        g_signal_handlers_disconnect_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             &notified);
}

// Collects labels with gtk_container_forall, which also visits a container's internal children;
// gtk_container_get_children would leave those out. The signature is that of a GtkCallback, so the
// function can pass itself on for the next level.
void labels_within(GtkWidget* widget, gpointer list) {
    if (GTK_IS_LABEL(widget))
        static_cast<std::vector<GtkWidget*>*>(list)->push_back(widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), labels_within, list);
}

// Meant for g_signal_connect_swapped, which passes the user data as the first argument. That lets
// one function serve signals with different arguments, such as row-deleted and size-allocate, as
// it ignores whatever follows the counter.
void count_one(gpointer count) {
    ++*static_cast<int*>(count);
}

TEST(Navigation, ASwitchLaysThePageOutOnceAndLeavesUnchangedCaptionsAndLevelRows) {
    // With a screen reader listening, each widget laid out again and each row removed or added
    // is an event: between a short page and one that scrolls, the page is laid out once, its
    // captions keep their attributes and their text's layout, and the level list its rows.
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(app.main_widget("notebook1")), 2);
    // The list is walked twice: once to build the pages, then again with counters attached. It
    // ends on the system it begins with, so the measured walk starts at the system already
    // selected.
    const char* const systems[] = {"-gb", "-ss", "-gba", "-pce", "-lynx", "-nes", "-gb"};
    for (const char* id : systems) // every page built and shown once
        ASSERT_TRUE(select_system(app, id));
    flush_events();
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(app.main_widget("scrolledwindow_system"));
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(scrolled);
    GtkAdjustment* down = gtk_scrolled_window_get_vadjustment(scrolled);
    GtkTreeModel* levels = gtk_combo_box_get_model(GTK_COMBO_BOX(app.main_widget("levelcombo")));
    // One counter covers the whole measured walk and is attached after the first walk, so rows
    // changed while the pages were being built do not count.
    int rows_changed = 0;
    g_signal_connect_swapped(levels, "row-deleted", G_CALLBACK(count_one), &rows_changed);
    g_signal_connect_swapped(levels, "row-inserted", G_CALLBACK(count_one), &rows_changed);
    int bar_changes = 0;
    // The starting state for counting transitions; without it the first comparison below would
    // have nothing to compare with.
    bool bar_shown = gtk_widget_get_visible(bar);
    for (const char* id : systems) {
        SCOPED_TRACE(id);
        std::vector<GtkWidget*> labels;
        labels_within(app.system_widget(id), &labels);
        ASSERT_FALSE(labels.empty());
        // Both vectors get their full size before any element's address is given to GLib. Growing
        // them afterwards could move the elements and leave the handlers and weak pointers writing
        // to freed memory.
        std::vector<int> layouts(labels.size(), 0);
        std::vector<PangoLayout*> texts(labels.size(), nullptr);
        int restyled = 0;
        for (size_t i = 0; i < labels.size(); ++i) {
            // The label keeps this layout until it has to rebuild it. The weak pointer becomes
            // null when the old layout is freed, which is how a caption set or styled again is
            // noticed even if its text ends up the same.
            texts[i] = gtk_label_get_layout(GTK_LABEL(labels[i]));
            g_object_add_weak_pointer(G_OBJECT(texts[i]), reinterpret_cast<gpointer*>(&texts[i]));
            g_signal_connect_swapped(labels[i], "size-allocate", G_CALLBACK(count_one),
                                     &layouts[i]);
            g_signal_connect_swapped(labels[i], "notify::attributes", G_CALLBACK(count_one),
                                     &restyled);
        }
        ASSERT_TRUE(select_system(app, id));
        // The condition is never true, so run_until merely keeps the main loop going for its 20
        // ms. Three rounds give layouts queued by an earlier layout the time to run and be
        // counted.
        for (int i = 0; i < 3; i++) {
            flush_events();
            run_until([] { return false; }, 20);
        }
        for (size_t i = 0; i < labels.size(); ++i) {
            // Zero is accepted as well, since a label whose size is not allocated again costs
            // nothing; two would mean that the page was laid out once more after the first pass.
            EXPECT_LE(layouts[i], 1) << gtk_label_get_text(GTK_LABEL(labels[i]));
            EXPECT_NE(texts[i], nullptr) << gtk_label_get_text(GTK_LABEL(labels[i]));
            // A pointer that is already null has lost its registration along with the object, so
            // only a live layout is unregistered. This has to happen in this iteration, because
            // the vector ends with it.
            if (texts[i] != nullptr)
                g_object_remove_weak_pointer(G_OBJECT(texts[i]),
                                             reinterpret_cast<gpointer*>(&texts[i]));
            // Two handlers hang on the label, each with its own counter as data, hence two calls.
            // Both counters are local to the iteration, and a handler left behind would write to
            // them during the next switch.
            g_signal_handlers_disconnect_matched(labels[i], G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                 nullptr, &layouts[i]);
            g_signal_handlers_disconnect_matched(labels[i], G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                 nullptr, &restyled);
        }
        EXPECT_EQ(restyled, 0);
        // The bar set before the layout is the one the page needs.
        EXPECT_EQ(gtk_widget_get_visible(bar),
                  gtk_adjustment_get_upper(down) > gtk_adjustment_get_page_size(down));
        // Counts changes between neighbouring steps, not steps with a bar. The total proves that
        // the chosen systems really cross between short and scrolling pages, which is the case
        // where a second layout could occur.
        if (gtk_widget_get_visible(bar) != bar_shown)
            ++bar_changes;
        bar_shown = gtk_widget_get_visible(bar);
    }
    // The walk went from short pages to scrolling ones and back.
    EXPECT_GE(bar_changes, 4);
    EXPECT_EQ(rows_changed, 0);
    // The second row names the system, and the walk ended on -gb. Together with the count of zero
    // this shows that its text is changed in place, without removing and inserting the row.
    EXPECT_EQ(text_column(levels, 0),
              (std::vector<std::string>{"для всех игр", "для системы GameBoy (Color)"}));
    // The level list lives as long as App, longer than the counter, so its handlers are taken off
    // before the test returns.
    g_signal_handlers_disconnect_matched(levels, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         &rows_changed);
}

TEST(Navigation, SelectedGameIsNamedInTheStatusBar) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    // Whatever model the view shows: the selection names its row's columns 0 and 1.
    GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
    // The view takes its own reference to the store, so the test can drop the one from creation
    // and still use the pointer while the view shows it.
    gtk_tree_view_set_model(GTK_TREE_VIEW(app.gui()->game_view), GTK_TREE_MODEL(store));
    g_object_unref(store);
    const char* games[][2] = {{"Alpha (E).nes", "/games/Alpha (E).nes"},
                              {"Бета.gb", "/игры/Бета.gb"},
                              {"\xff\xfe.sms", "/games/\xff\xfe.sms"}}; // not UTF-8 on disk
    // The two bytes that are not valid UTF-8 become two replacement characters in the message.
    // rom_name and rom_path are checked below against the original bytes, as a path with replaced
    // bytes would no longer name the file.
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
    // The path of the third row, the last one selected, must survive the empty selection.
    EXPECT_STREQ(app.gui()->rom_path, games[2][1]);
}

// The key an item's accelerator closure is bound to, as the accelerator label finds it.
bool item_accelerator(GtkWidget* item, guint* key, GdkModifierType* mods) {
    // The list is the caller's to free, but the closures in it are not. An item without an
    // accelerator gives an empty list, and the function returns false with key and mods untouched.
    GList* closures = gtk_widget_list_accel_closures(item);
    bool found = false;
    for (GList* l = closures; l != nullptr && !found; l = l->next) {
        GClosure* closure = static_cast<GClosure*>(l->data);
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
        // A closure does not know its key, so its group is searched for the entry holding that
        // same closure. The result belongs to the group, and its fields are copied out below.
        GtkAccelKey* accel = group ? gtk_accel_group_find(
                                         group,
                                         [](GtkAccelKey*, GClosure* c, gpointer data) -> gboolean {
                                             return c == data;
                                         },
                                         closure)
                                   : nullptr;
        if (accel != nullptr) {
            *key = accel->accel_key;
            *mods = accel->accel_mods;
            found = true;
        }
    }
    g_list_free(closures);
    return found;
}

// The labels of the menu items above an item, outermost first.
std::vector<std::string> menu_path(GtkWidget* item) {
    std::vector<std::string> path;
    // Climbs from a menu to the item it is attached to, then to the menu holding that item. A menu
    // bar is not a GtkMenu, so the loop ends there. For radiomenuall this gives "_Просмотр",
    // "Список игр", "Показать".
    for (GtkWidget* menu = gtk_widget_get_parent(item); GTK_IS_MENU(menu);) {
        GtkWidget* owner = gtk_menu_get_attach_widget(GTK_MENU(menu));
        // A menu attached to nothing, or to a widget other than a menu item, ends the path here.
        if (!GTK_IS_MENU_ITEM(owner))
            break;
        path.insert(path.begin(), gtk_menu_item_get_label(GTK_MENU_ITEM(owner)));
        menu = gtk_widget_get_parent(owner);
    }
    return path;
}

bool connected_to(gpointer object, const char* signal, const char* handler) {
    // Turns the handler's name into its function and asks GLib whether the object has that
    // function connected to the signal. The match ignores the user data, and an unknown name gives
    // false instead of a search for a null function.
    GCallback callback = find_handler(handler);
    return callback != nullptr &&
           g_signal_handler_find(object, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC),
                                 g_signal_lookup(signal, G_OBJECT_TYPE(object)), 0, nullptr,
                                 reinterpret_cast<gpointer>(callback), nullptr) != 0;
}

std::vector<std::string> tab_labels(GtkWidget* notebook) {
    std::vector<std::string> labels;
    GtkNotebook* book = GTK_NOTEBOOK(notebook);
    for (int i = 0; i < gtk_notebook_get_n_pages(book); ++i) {
        // GTK gives null when the tab has no label widget; it becomes an empty string, so the page
        // keeps its place in the list.
        const char* text =
            gtk_notebook_get_tab_label_text(book, gtk_notebook_get_nth_page(book, i));
        labels.push_back(text ? text : "");
    }
    return labels;
}

TEST(MainWindow, MenusHaveTheirLabelsKeysAndHandlers) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    using Path = std::vector<std::string>;
    // The underscores are part of the labels as GTK returns them, marking the mnemonic letter, so
    // they appear in the expected paths too.
    const Path file = {"_Файл"}, show = {"_Просмотр", "Список игр", "Показать"},
               scan = {"_Просмотр", "Список игр", "Режим сканирования"};
    const GdkModifierType ctrl = GDK_CONTROL_MASK, shift = GDK_SHIFT_MASK;
    // Where the key is 0 the modifier column is not compared; the item is then only required to
    // have no accelerator at all.
    const struct {
        const char* id;
        Path menus;
        const char* label;
        guint key; // 0: none
        GdkModifierType mods;
        const char* handler;
    } items[] = {
        {"imagemenuitem2", file, "Открыть ROM...", GDK_o, ctrl, "open_rom"},
        {"imagemenuitem4", file, "Добавить папку...", GDK_a, ctrl, "open_folder"},
        {"imagemenuitem1", file, "Удалить папку", 0, ctrl, "remove_folder"},
        {"imagemenuitem5", file, "gtk-quit", GDK_q, ctrl, "quit"},
        {"Preferences", {"_Изменить"}, "Параметры", GDK_p, ctrl, "on_preferences_activate"},
        {"radiomenuall", show, "Все файлы", GDK_a, shift, "on_radiomenuall_activate"},
        {"radiomenuzip", show, "Только ZIP архивы", GDK_z, shift, "on_radiomenuzip_activate"},
        {"radiomenucue", show, "Только образы ROM и CD", GDK_x, shift, "on_radiomenucue_activate"},
        {"normalmenu", scan, "Обычный", GDK_n, shift, "on_normalmenu_activate"},
        {"recursivemenu", scan, "Рекурсивный", GDK_r, shift, "on_recursivemenu_activate"},
        {"imagemenuitem10", {"_Справка"}, "О программе", 0, ctrl, "show_about"},
    };
    for (const auto& it : items) {
        SCOPED_TRACE(it.id);
        GtkWidget* item = app.main_widget(it.id);
        ASSERT_TRUE(GTK_IS_MENU_ITEM(item));
        EXPECT_EQ(menu_path(item), it.menus);
        EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(item)), it.label);
        guint key = 0;
        GdkModifierType mods = GdkModifierType(0);
        EXPECT_EQ(item_accelerator(item, &key, &mods), it.key != 0);
        if (it.key != 0) {
            EXPECT_EQ(key, it.key);
            EXPECT_EQ(mods, it.mods);
        }
        EXPECT_TRUE(connected_to(item, "activate", it.handler));
    }
    EXPECT_TRUE(
        gtk_image_menu_item_get_use_stock(GTK_IMAGE_MENU_ITEM(app.main_widget("imagemenuitem5"))));

    // The file menu: a separator after the first item and one before quitting.
    GtkWidget* menu = gtk_widget_get_parent(app.main_widget("imagemenuitem2"));
    // Separators are written as "-" and the other items by their builder names, so a single
    // comparison covers the order, the separators' places and any additional item.
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    std::vector<std::string> order;
    for (GList* l = children; l != nullptr; l = l->next)
        order.push_back(GTK_IS_SEPARATOR_MENU_ITEM(l->data)
                            ? "-"
                            : gtk_buildable_get_name(GTK_BUILDABLE(l->data)));
    g_list_free(children);
    EXPECT_EQ(order,
              (std::vector<std::string>{"imagemenuitem2", "stopmenuitem", "-", "imagemenuitem4",
                                        "imagemenuitem1", "-", "imagemenuitem5"}));
    GtkWidget* stop = app.main_widget("stopmenuitem");
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(stop)), "Остановить эмулятор");
    EXPECT_FALSE(gtk_widget_get_sensitive(stop)); // nothing runs
    EXPECT_TRUE(connected_to(stop, "activate", "on_stop_emulator"));

    // Two radio groups, each with its first item active.
    const std::vector<std::vector<const char*>> groups = {
        {"radiomenuall", "radiomenuzip", "radiomenucue"}, {"normalmenu", "recursivemenu"}};
    // Equal size and the presence of each listed item together mean that the group has exactly
    // these members. The list from GTK belongs to the group and must not be freed.
    for (const auto& group : groups) {
        GSList* members =
            gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(app.main_widget(group[0])));
        EXPECT_EQ(g_slist_length(members), group.size());
        for (const char* id : group)
            EXPECT_NE(g_slist_find(members, app.main_widget(id)), nullptr) << id;
        EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(app.main_widget(group[0]))));
    }
}

TEST(MainWindow, WindowNotebooksAndButtonAreLaidOutAsTheCodeExpects) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    GtkWindow* window = GTK_WINDOW(app.gui()->main_window);
    EXPECT_STREQ(gtk_window_get_title(window), "Rovena QEL");
    gint width = 0, height = 0;
    gtk_window_get_default_size(window, &width, &height);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 680);
    EXPECT_FALSE(gtk_widget_get_visible(app.gui()->main_window)); // until start-up shows it
    EXPECT_TRUE(connected_to(app.gui()->main_window, "delete-event", "delete"));

    // The trailing spaces are part of the tab texts and are compared as well.
    EXPECT_EQ(tab_labels(app.main_widget("notebook1")),
              (std::vector<std::string>{"Список игр ", "Сетевая игра и настройки ",
                                        "Игровые платформы ", "Логи "}));
    EXPECT_EQ(tab_labels(app.gui()->system_notebook),
              (std::vector<std::string>{"Настройки ", "Фильтры ", "Разрешение ", "Управление ",
                                        "NTSC "}));
    EXPECT_EQ(tab_labels(app.main_widget("notebook4")),
              (std::vector<std::string>{"Внешний интерфейс ", "Эмулятор "}));
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(app.gui()->global_notebook)), 8);
    GtkNotebook* systems = GTK_NOTEBOOK(app.gui()->system_notebook);
    EXPECT_EQ(gtk_notebook_get_nth_page(systems, 0), app.main_widget("embox"));
    EXPECT_TRUE(
        gtk_widget_is_ancestor(app.main_widget("inputbox"), gtk_notebook_get_nth_page(systems, 3)));
    EXPECT_TRUE(gtk_widget_is_ancestor(app.main_widget("inputbutton"),
                                       gtk_notebook_get_nth_page(systems, 3)));
    EXPECT_TRUE(connected_to(app.main_widget("inputbutton"), "clicked", "on_input_clicked"));

    const struct {
        const char* view;
        const char* buffer;
    } logs[] = {{"textview2", "textbufferfe"}, {"textview1", "textbufferout"}};
    // Compares the buffer objects themselves, so text put into the named buffer is known to appear
    // in this view.
    for (const auto& log : logs) {
        SCOPED_TRACE(log.view);
        GtkTextView* view = GTK_TEXT_VIEW(app.main_widget(log.view));
        EXPECT_EQ(G_OBJECT(gtk_text_view_get_buffer(view)),
                  gtk_builder_get_object(app.gui()->main_builder, log.buffer));
        EXPECT_FALSE(gtk_text_view_get_editable(view));
        EXPECT_FALSE(gtk_text_view_get_cursor_visible(view));
        EXPECT_EQ(gtk_text_view_get_wrap_mode(view), GTK_WRAP_WORD);
    }

    GtkButton* play = GTK_BUTTON(app.gui()->play_button);
    EXPECT_STREQ(gtk_button_get_label(play), "_Запустить игру");
    EXPECT_TRUE(gtk_button_get_use_underline(play));
    EXPECT_TRUE(connected_to(app.gui()->play_button, "clicked", "play_exec"));
    EXPECT_TRUE(connected_to(app.gui()->game_view, "row-activated", "row_exec"));
    EXPECT_TRUE(connected_to(app.gui()->folder_combo, "changed", "fill_list"));
    EXPECT_STREQ(gtk_tree_view_column_get_title(app.gui()->game_column), " Все файлы");
    EXPECT_TRUE(gtk_tree_view_column_get_clickable(app.gui()->game_column));
    EXPECT_TRUE(connected_to(app.gui()->game_column, "clicked", "header_clicked"));
    EXPECT_EQ(G_OBJECT(app.gui()->game_column),
              gtk_builder_get_object(app.gui()->main_builder, "treeviewcolumn1"));

    const struct {
        const char* id;
        const char* label;
        const char* tooltip; // nullptr: none
        const char* handler;
    } buttons[] = {{"button2", "Добавить папку", nullptr, "open_folder"},
                   {"button22", " X ", "Удалить папку", "remove_folder"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.id);
        GtkWidget* button = app.main_widget(b.id);
        // EXPECT_STREQ treats null as equal only to null, so for button2 the comparison below
        // demands that no tooltip is set, not just an empty one.
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), b.label);
        gchar* tip = gtk_widget_get_tooltip_text(button);
        EXPECT_STREQ(tip, b.tooltip);
        g_free(tip);
        EXPECT_TRUE(connected_to(button, "clicked", b.handler));
    }
    GtkWidget* add_image = gtk_button_get_image(GTK_BUTTON(app.main_widget("button2")));
    ASSERT_TRUE(GTK_IS_IMAGE(add_image));
    gchar* stock = nullptr;
    g_object_get(add_image, "stock", &stock, nullptr);
    EXPECT_STREQ(stock, GTK_STOCK_ADD);
    g_free(stock);
    EXPECT_FALSE(gtk_widget_get_can_focus(app.gui()->folder_combo));
    gint host_width = 0;
    gtk_widget_get_size_request(app.main_widget("netplayhost"), &host_width, nullptr);
    EXPECT_EQ(host_width, 200);

    const struct {
        GtkWidget* view;
        const char* model;
        int width;
    } lists[] = {{app.gui()->global_view, "liststore5", 200},
                 // Narrower than the longest name, which is ellipsized: the pages need the room.
                 {app.gui()->system_view, "treemodelfilter1", 240}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.model);
        GtkTreeView* view = GTK_TREE_VIEW(l.view);
        EXPECT_EQ(G_OBJECT(gtk_tree_view_get_model(view)),
                  gtk_builder_get_object(app.gui()->main_builder, l.model));
        // The width requested for the list is read, not the one allocated, so the check works
        // while the window has not been shown.
        gint w = 0;
        gtk_widget_get_size_request(l.view, &w, nullptr);
        EXPECT_EQ(w, l.width);
        EXPECT_FALSE(gtk_tree_view_get_headers_visible(view));
        EXPECT_FALSE(gtk_tree_view_get_enable_search(view));
    }

    // A width of -1 means that no width is requested. The same value marks the bar that has to
    // expand, so sbname takes the space left between the two fixed bars.
    const struct {
        const char* id;
        int width;
    } bars[] = {{"sbnumber", 150}, {"sbname", -1}, {"sbversion", 170}};
    GtkWidget* row = gtk_widget_get_parent(app.main_widget("sbname"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(bars[i].id);
        GtkWidget* bar = app.main_widget(bars[i].id);
        // All three bars must share one parent, as the child properties below are read from that
        // row and positions are comparable only within it.
        ASSERT_EQ(gtk_widget_get_parent(bar), row);
        gint w = 0;
        gtk_widget_get_size_request(bar, &w, nullptr);
        EXPECT_EQ(w, bars[i].width);
        gboolean expand = FALSE;
        gint position = -1;
        gtk_container_child_get(GTK_CONTAINER(row), bar, "expand", &expand, "position", &position,
                                nullptr);
        EXPECT_EQ(bool(expand), bars[i].width < 0);
        EXPECT_EQ(position, i);
    }
}

TEST(MainWindow, CapitalLettersGoIntoTheFocusedEntryAndElsewhereSwitchTheList) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    // The starting mode is 1 in all cases. For the entries it must stay 1 while the letter lands
    // in the text; in the game list Shift+A must lead to mode 0 and Shift+X to mode 2.
    const struct {
        const char* focus;
        guint key;
        GdkModifierType mods;
        const char* typed; // nullptr: the widget is no entry
        int filter_mode;
    } cases[] = {
        {"-netplay.nick", GDK_A, GDK_SHIFT_MASK, "A", 1},
        {"-netplay.password", GDK_X, GDK_SHIFT_MASK, "X", 1},
        {"-netplay.host", GDK_Z, GDK_SHIFT_MASK, "Z", 1},
        {"gamelist", GDK_A, GDK_SHIFT_MASK, nullptr, 0},
        {"gamelist", GDK_X, GDK_SHIFT_MASK, nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        // Puts the mode back to 1, since the cases share one App and the game list cases change
        // it.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(app.main_widget("radiomenuzip")), TRUE);
        ASSERT_EQ(app.gui()->filter_mode, 1);
        GtkWidget* widget = app.main_widget(c.focus);
        // The widget has to be on the page in view before it takes the focus: page 1 for the
        // entries, page 0 for the game list.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(app.main_widget("notebook1")),
                                      c.typed != nullptr ? 1 : 0);
        flush_events();
        // An entry is emptied first, so that the typed letter is its whole text whatever the
        // settings had put there.
        if (c.typed != nullptr)
            gtk_entry_set_text(GTK_ENTRY(widget), "");
        gtk_widget_grab_focus(widget);
        // The key is handled according to the window's focus, so the case would prove nothing if
        // another widget held it.
        ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(app.gui()->main_window)), widget);
        ASSERT_TRUE(gtk_test_widget_send_key(widget, c.key, c.mods));
        flush_events();
        if (c.typed != nullptr) {
            EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget)), c.typed);
        }
        EXPECT_EQ(app.gui()->filter_mode, c.filter_mode);
    }
}

} // namespace
