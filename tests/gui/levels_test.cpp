// The levels of the system pages on real widgets: the choice follows the shown system and the
// selected game; at a system's or a game's level the widgets show that level's values, mark
// what its file sets, write a change into it at once and reset it from their menu; settings an
// override file cannot set are off; refused lines are marked and logged before a launch.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "settings/levels.h"

namespace {

class Levels : public testing::Test {
  protected:
    void SetUp() override {
        box_.prepare_emulator_files();
        box_.write_file("games/Game (E).nes", "");
        box_.write_file("games/Other.nes", "");
        box_.write_file("games/Disc.cue", "");
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
        list_and_select_game(gui(), game("Game (E).nes"));
        ASSERT_TRUE(select_system(*app_, "-nes"));
    }
    void TearDown() override {
        if (app_ && gui()->executing)
            run_until([this] { return gui()->executing == 0; });
        app_.reset();
    }
    GuiState* gui() { return app_->gui(); }
    std::string game(const std::string& name) { return box_.root() + "/games/" + name; }
    GtkWidget* combo() { return app_->main_widget("levelcombo"); }
    std::vector<std::string> rows() {
        return text_column(gtk_combo_box_get_model(GTK_COMBO_BOX(combo())), 0);
    }
    void choose(int level) { gtk_combo_box_set_active(GTK_COMBO_BOX(combo()), level); }
    GtkWidget* xscale() { return app_->main_widget(".xscale"); }
    GtkWidget* clipsides() { return app_->system_widget("-nes.clipsides"); }
    double spin(GtkWidget* widget) { return gtk_spin_button_get_value(GTK_SPIN_BUTTON(widget)); }
    bool active(GtkWidget* widget) {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
    }
    // Whether a caption is drawn bold.
    static bool bold(GtkLabel* label) {
        PangoAttrList* attributes = gtk_label_get_attributes(label);
        if (attributes == nullptr)
            return false;
        PangoAttrIterator* it = pango_attr_list_get_iterator(attributes);
        PangoAttrInt* weight =
            reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT));
        bool found = weight != nullptr && weight->value == PANGO_WEIGHT_BOLD;
        pango_attr_iterator_destroy(it);
        return found;
    }
    GtkLabel* caption(GtkWidget* widget) {
        if (GTK_IS_CHECK_BUTTON(widget))
            return GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget)));
        GList* labels = gtk_widget_list_mnemonic_labels(widget);
        GtkLabel* label = labels != nullptr ? GTK_LABEL(labels->data) : nullptr;
        g_list_free(labels);
        return label;
    }
    std::string tooltip(GtkWidget* widget) {
        g_autofree gchar* text = gtk_widget_get_tooltip_text(widget);
        return text != nullptr ? text : "";
    }
    std::string game_file() { return "emu/pgconfig/Game (E).nes.cfg"; }

    Sandbox box_;
    std::unique_ptr<App> app_;
};

TEST_F(Levels, TheChoiceFollowsTheSystemAndTheGame) {
    EXPECT_EQ(rows(), (std::vector<std::string>{"для всех игр",
                                                "для системы Nintendo Entertainment System/Famicom",
                                                "для игры «Game (E).nes»"}));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo())), 0);
    choose(2);
    EXPECT_EQ(shown_level(gui()), SettingLevel::game);
    EXPECT_EQ(shown_level_file(gui()), box_.root() + "/" + game_file());
    // Another game of the same system: the game's level follows it.
    list_and_select_game(gui(), game("Other.nes"));
    EXPECT_EQ(rows().back(), "для игры «Other.nes»");
    EXPECT_EQ(shown_level_file(gui()), box_.root() + "/emu/pgconfig/Other.nes.cfg");
    // A game whose module is not known offers no game level: the system's is the nearest.
    list_and_select_game(gui(), game("Disc.cue"));
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(shown_level(gui()), SettingLevel::system);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo())), 1);
    // Another system: its own file.
    ASSERT_TRUE(select_system(*app_, "-gb"));
    EXPECT_EQ(rows()[1], "для системы GameBoy (Color)");
    EXPECT_EQ(shown_level_file(gui()), box_.root() + "/emu/gb.cfg");
}

TEST_F(Levels, TheShownRowRenamedByASwitchIsChosenAgain) {
    // Choosing the row is what tells an assistive technology of the list's new name. Neither
    // system has the selected game: both offer two rows.
    ASSERT_TRUE(select_system(*app_, "-gb"));
    choose(1);
    int changes = 0;
    g_signal_connect_swapped(combo(), "changed",
                             G_CALLBACK(+[](gpointer count) { ++*static_cast<int*>(count); }),
                             &changes);
    ASSERT_TRUE(select_system(*app_, "-md"));
    EXPECT_GE(changes, 1);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo())), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"для всех игр",
                                                std::string("для системы ") + gui()->system_name}));
    g_signal_handlers_disconnect_matched(combo(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         &changes);
}

TEST_F(Levels, WidgetsShowMarkWriteAndResetTheLevelsValues) {
    box_.write_file("emu/nes.cfg", "; my NES settings\nnes.xscale 2\n");
    box_.write_file(game_file(), "nes.clipsides 1\r\n");
    EXPECT_DOUBLE_EQ(spin(xscale()), 3.0);
    // Read once the widget shows it: filling the widget writes the value in its own format.
    const std::string configured = app_->value("nes.xscale");

    choose(1); // the system's file
    EXPECT_DOUBLE_EQ(spin(xscale()), 2.0);
    EXPECT_TRUE(bold(caption(xscale())));
    EXPECT_NE(tooltip(xscale()).find("nes.cfg"), std::string::npos) << tooltip(xscale());
    EXPECT_FALSE(active(clipsides())); // the game's file is not read at this level
    EXPECT_FALSE(bold(caption(clipsides())));
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(xscale()), 5);
    std::string module_file = box_.read_file("emu/nes.cfg");
    EXPECT_EQ(module_file.rfind("; my NES settings\nnes.xscale 5", 0), 0u) << module_file;
    EXPECT_EQ(module_file.back(), '\n');
    // The record and the command line keep what they had.
    EXPECT_EQ(app_->value("nes.xscale"), configured);
    EXPECT_FALSE(app_->changed("-nes.xscale"));

    choose(2); // the game's file, above the system's
    EXPECT_DOUBLE_EQ(spin(xscale()), 5.0);
    EXPECT_FALSE(bold(caption(xscale())));
    EXPECT_TRUE(active(clipsides()));
    EXPECT_TRUE(bold(caption(clipsides())));
    ASSERT_EQ(level_menu(xscale(), gui()), nullptr); // nothing of its own to reset here
    const std::string note =
        "Эмулятор возьмёт значение из файла " + box_.root() + "/" + game_file();
    EXPECT_EQ(tooltip(xscale()).find(note), std::string::npos) << tooltip(xscale());
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(xscale()), 7);
    EXPECT_TRUE(bold(caption(xscale())));
    // The override note follows the file at once: the game's file now replaces the option.
    EXPECT_NE(tooltip(xscale()).find(note), std::string::npos) << tooltip(xscale());
    EXPECT_EQ(box_.read_file(game_file()).rfind("nes.clipsides 1\r\nnes.xscale 7", 0), 0u);
    // "Сбросить" from the widget's menu removes its line: the system's value shows again.
    GtkWidget* reset_menu = level_menu(xscale(), gui());
    ASSERT_NE(reset_menu, nullptr);
    g_object_ref_sink(reset_menu);
    gtk_menu_item_activate(GTK_MENU_ITEM(children_of(reset_menu).at(0)));
    g_object_unref(reset_menu);
    EXPECT_DOUBLE_EQ(spin(xscale()), 5.0);
    EXPECT_FALSE(bold(caption(xscale())));
    EXPECT_EQ(box_.read_file(game_file()), "nes.clipsides 1\r\n");

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(clipsides()), FALSE);
    EXPECT_EQ(box_.read_file(game_file()), "nes.clipsides 0\r\n");
    EXPECT_FALSE(app_->changed("-nes.clipsides"));

    // The last line reset takes the emptied file with it.
    GtkWidget* menu = level_menu(clipsides(), gui());
    ASSERT_NE(menu, nullptr);
    g_object_ref_sink(menu);
    std::vector<GtkWidget*> items = children_of(menu);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[0])), "Сбросить");
    gtk_menu_item_activate(GTK_MENU_ITEM(items[0]));
    g_object_unref(menu);
    EXPECT_FALSE(box_.exists(game_file()));
    EXPECT_FALSE(active(clipsides()));
    EXPECT_FALSE(bold(caption(clipsides())));

    // Back to all games: the record's values, no marks.
    choose(0);
    EXPECT_DOUBLE_EQ(spin(xscale()), 3.0);
    EXPECT_FALSE(bold(caption(xscale())));
    EXPECT_EQ(tooltip(xscale()).find("Задано в файле"), std::string::npos) << tooltip(xscale());
    // What the command line passes, the system's file written at its level replaces.
    EXPECT_NE(tooltip(xscale()).find("Эмулятор возьмёт значение из файла " + box_.root() +
                                     "/emu/nes.cfg"),
              std::string::npos)
        << tooltip(xscale());
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(xscale()), 4);
    EXPECT_TRUE(app_->changed("-nes.xscale"));
    EXPECT_EQ(box_.read_file("emu/nes.cfg").rfind("; my NES settings\nnes.xscale 5", 0), 0u);
}

TEST_F(Levels, SettingsNoFileCanSetAreOff) {
    ASSERT_TRUE(select_system(*app_, "-pce"));
    GtkWidget* enable = app_->system_widget("-pce.enable");
    ASSERT_TRUE(gtk_widget_get_sensitive(enable));
    choose(1);
    EXPECT_FALSE(gtk_widget_get_sensitive(enable));
    EXPECT_NE(tooltip(enable).find("только для всех игр"), std::string::npos) << tooltip(enable);
    choose(0);
    EXPECT_TRUE(gtk_widget_get_sensitive(enable));
    EXPECT_EQ(tooltip(enable).find("только для всех игр"), std::string::npos);
}

TEST_F(Levels, RefusedLinesAreMarkedAndLoggedBeforeALaunch) {
    box_.write_file(game_file(), "nes.xscale 2 \n\tnes.clipsides 1\n");
    choose(2);
    EXPECT_NE(tooltip(xscale()).find("Строка 1"), std::string::npos) << tooltip(xscale());
    EXPECT_NE(tooltip(xscale()).find("пробел в конце строки"), std::string::npos);
    EXPECT_NE(tooltip(clipsides()).find("Строка 2"), std::string::npos) << tooltip(clipsides());
    gtk_button_clicked(GTK_BUTTON(gui()->play_button));
    ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }));
    const std::string log = app_->frontend_log();
    EXPECT_NE(
        log.find("Строка 1 файла " + box_.root() + "/" + game_file() + ": пробел в конце строки."),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("Строка 2 файла"), std::string::npos) << log;
    // Writing the option mends its line.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(xscale()), 6);
    EXPECT_EQ(box_.read_file(game_file()).rfind("nes.xscale 6", 0), 0u);
    EXPECT_EQ(tooltip(xscale()).find("Строка 1"), std::string::npos) << tooltip(xscale());
}

TEST_F(Levels, AFileThatCannotBeWrittenLosesNothing) {
    // pgconfig is a file here: no game's file can be made below it.
    box_.write_file("emu/pgconfig", "not a folder");
    choose(2);
    const double before = spin(xscale());
    DialogAnswerer answers;
    answers.respond(GTK_RESPONSE_CLOSE);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(xscale()), before + 1);
    ASSERT_EQ(answers.answered(), 1);
    EXPECT_NE(answers.texts()[0].find("Настройка не записана"), std::string::npos)
        << answers.texts()[0];
    EXPECT_TRUE(run_until([&] { return spin(xscale()) == before; }));
    EXPECT_EQ(box_.read_file("emu/pgconfig"), "not a folder");
    EXPECT_FALSE(app_->changed("-nes.xscale"));
}

} // namespace

namespace {

// The stock icon the list shows in the first row's mark.
std::string first_row_mark(GuiState* gui) {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(gui->game_view));
    GtkTreeIter iter;
    if (model == nullptr || !gtk_tree_model_get_iter_first(model, &iter))
        return "(no row)";
    gtk_tree_view_column_cell_set_cell_data(gui->game_column, model, &iter, FALSE, FALSE);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(gui->game_column));
    std::string mark = "(no icon cell)";
    for (GList* l = cells; l != nullptr; l = l->next) {
        if (!GTK_IS_CELL_RENDERER_PIXBUF(l->data))
            continue;
        gchar* stock = nullptr;
        g_object_get(l->data, "stock-id", &stock, nullptr);
        mark = stock != nullptr ? stock : "";
        g_free(stock);
    }
    g_list_free(cells);
    return mark;
}

TEST_F(Levels, TheListMarksAGameWithItsOwnFileAndItsMenuRemovesIt) {
    EXPECT_EQ(first_row_mark(gui()), "");
    // Written at the game's level, the file shows in the list at once.
    choose(2);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(xscale()), 2);
    ASSERT_TRUE(box_.exists(game_file()));
    EXPECT_EQ(first_row_mark(gui()), GTK_STOCK_PREFERENCES);
    EXPECT_EQ(own_settings_file(gui(), game("Game (E).nes").c_str()),
              box_.root() + "/" + game_file());
    {
        DialogAnswerer answers;
        answers.respond(GTK_RESPONSE_NO);
        EXPECT_FALSE(delete_game_settings(gui(), game("Game (E).nes").c_str()));
        ASSERT_EQ(answers.answered(), 1);
        EXPECT_NE(answers.texts()[0].find("Удалить настройки игры"), std::string::npos);
    }
    EXPECT_TRUE(box_.exists(game_file()));
    // The list's menu offers the removal for a game with its own file.
    GtkWidget* menu = app_->main_widget("gamelist_menu");
    GtkWidget* remove = app_->main_widget("deletesettingsmenuitem");
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, 3, GDK_CURRENT_TIME);
    EXPECT_TRUE(gtk_widget_get_sensitive(remove));
    gtk_menu_popdown(GTK_MENU(menu));
    {
        DialogAnswerer answers;
        answers.respond(GTK_RESPONSE_YES);
        gtk_menu_item_activate(GTK_MENU_ITEM(remove));
        EXPECT_EQ(answers.answered(), 1);
    }
    EXPECT_FALSE(box_.exists(game_file()));
    EXPECT_EQ(first_row_mark(gui()), "");
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, 3, GDK_CURRENT_TIME);
    EXPECT_FALSE(gtk_widget_get_sensitive(remove));
    gtk_menu_popdown(GTK_MENU(menu));
    // The shown level follows: the system's value again.
    EXPECT_DOUBLE_EQ(spin(xscale()), 3.0);
    EXPECT_FALSE(bold(caption(xscale())));

    // A file another program made shows after the list is read again; a link goes, not what
    // it names.
    box_.write_file("shared.cfg", "nes.xscale 2\n");
    ASSERT_EQ(
        symlink((box_.root() + "/shared.cfg").c_str(), (box_.root() + "/" + game_file()).c_str()),
        0);
    list_and_select_game(gui(), game("Game (E).nes"));
    forget_own_files(gui());
    EXPECT_EQ(first_row_mark(gui()), GTK_STOCK_PREFERENCES);
    DialogAnswerer answers;
    answers.respond(GTK_RESPONSE_YES);
    EXPECT_TRUE(delete_game_settings(gui(), game("Game (E).nes").c_str()));
    EXPECT_FALSE(box_.exists(game_file()));
    EXPECT_EQ(box_.read_file("shared.cfg"), "nes.xscale 2\n");
}

} // namespace
