// A user walks through all 17 systems, changes one option on every settings page and in every
// input box that has options, picks a BIOS file and a Virtual Boy colour, and starts one game:
// the emulator receives every one of those changes under its full option name.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

const char* const kSystems[] = {"-lynx",    "-gb",   "-gba",       "-ngp", "-nes",  "-pce",
                                "-pcefast", "-pcfx", "-gg",        "-md",  "-sms",  "-ss",
                                "-psx",     "-snes", "-snesfaust", "-vb",  "-wswan"};

// Option widgets (ids starting with "-") inside a page, in the order they are laid out.
void collect_options(GtkWidget* widget, std::vector<GtkWidget*>* found) {
    const char* id = gtk_buildable_get_name(GTK_BUILDABLE(widget));
    if (id != nullptr && id[0] == '-' &&
        (GTK_IS_TOGGLE_BUTTON(widget) || GTK_IS_COMBO_BOX(widget) || GTK_IS_SPIN_BUTTON(widget) ||
         GTK_IS_SCALE(widget)))
        found->push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* l = children; l != nullptr; l = l->next)
            collect_options(GTK_WIDGET(l->data), found);
        g_list_free(children);
    }
}

// One option changed by hand, and the value text the emulator must then receive, stated from
// what was done to the widget ("" for numbers, whose texts have rules of their own).
struct Change {
    std::string id;
    std::string value;
};

// Changes the first option of the page that a user can reach; its id is "" when there is none.
Change change_first_option(GtkWidget* page) {
    std::vector<GtkWidget*> options;
    collect_options(page, &options);
    for (GtkWidget* w : options) {
        if (!gtk_widget_is_sensitive(w) || !gtk_widget_get_visible(w))
            continue;
        Change change = {gtk_buildable_get_name(GTK_BUILDABLE(w)), ""};
        if (GTK_IS_TOGGLE_BUTTON(w)) {
            const bool ticked = !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), ticked);
            change.value = ticked ? "1" : "0";
        } else if (GTK_IS_COMBO_BOX(w)) {
            GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(w));
            int rows = gtk_tree_model_iter_n_children(model, nullptr);
            int active = gtk_combo_box_get_active(GTK_COMBO_BOX(w));
            gtk_combo_box_set_active(GTK_COMBO_BOX(w), (active + 1) % rows);
            GtkTreeIter row;
            gchar* text = nullptr;
            if (gtk_tree_model_iter_nth_child(model, &row, nullptr, (active + 1) % rows))
                gtk_tree_model_get(model, &row, 0, &text, -1);
            change.value = text != nullptr ? text : "";
            g_free(text);
        } else {
            GtkAdjustment* adj = GTK_IS_SPIN_BUTTON(w)
                                     ? gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(w))
                                     : gtk_range_get_adjustment(GTK_RANGE(w));
            double v = gtk_adjustment_get_value(adj);
            double step = gtk_adjustment_get_step_increment(adj);
            gtk_adjustment_set_value(adj, v + step <= gtk_adjustment_get_upper(adj) ? v + step
                                                                                    : v - step);
        }
        return change;
    }
    return {};
}

TEST(AllSystems, OneLaunchCarriesAChangeFromEveryPageAndInputBox) {
    Sandbox box;
    box.prepare_emulator_files();
    box.write_file("games/Any Game.nes", "rom");
    box.write_file("bios/scph5501.bin", "bios");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();

    std::vector<Change> touched;
    for (const char* system : kSystems) {
        SCOPED_TRACE(system);
        ASSERT_TRUE(select_system(app, system));
        flush_events();
        Change page_option = change_first_option(app.system_widget(system));
        EXPECT_FALSE(page_option.id.empty()) << "nothing to change on the page";
        touched.push_back(page_option);
        std::string input_box = std::string(system + 1) + "inputbox";
        Change input_option = change_first_option(app.system_widget(input_box.c_str()));
        if (!input_option.id.empty())
            touched.push_back(input_option);
    }
    EXPECT_GE(touched.size(), 17u + 10u); // every page, and the boxes that have options

    // A BIOS file picked in its chooser, and a colour picked on its button.
    DialogAnswerer user;
    user.choose(box.root() + "/bios/scph5501.bin");
    gtk_button_clicked(GTK_BUTTON(app.system_widget("button12")));
    ASSERT_TRUE(user.done());
    touched.push_back({"-psx.bios_na", box.root() + "/bios/scph5501.bin"});
    GdkColor green = {0, 0, 0xFFFF, 0};
    GtkWidget* colour = app.system_widget("cbvbdefault");
    gtk_color_button_set_color(GTK_COLOR_BUTTON(colour), &green);
    g_signal_emit_by_name(colour, "color-set");
    touched.push_back({"-vb.default_color", "0x00FF00"});
    EXPECT_STREQ(app.value("vb.default_color"), "0x00FF00");

    for (const Change& change : touched)
        EXPECT_TRUE(app.changed(change.id.c_str())) << change.id;
    std::vector<std::string> changed = app.changed_list();
    // Expected values, read before the run resets the changed set.
    std::map<std::string, std::string> expected;
    for (const std::string& name : changed) {
        const char* value = app.value(name.c_str() + 1);
        expected[name] = value ? value : "";
    }

    DialogAnswerer rom;
    rom.choose(box.root() + "/games/Any Game.nes");
    gtk_menu_item_activate(GTK_MENU_ITEM(app.main_widget("imagemenuitem2")));
    ASSERT_TRUE(run_until([&] { return app.gui()->executing == 0 && rom.done(); }, 10000));

    std::vector<std::string> args = box.last_arguments();
    std::map<std::string, std::string> passed;
    size_t i = 0;
    for (; i + 1 < args.size() && args[i] != "-psx.dbg_level"; i += 2)
        passed[args[i]] = args[i + 1];
    EXPECT_EQ(passed, expected);
    int stated = 0;
    for (const Change& change : touched) {
        if (change.value.empty())
            continue;
        ++stated;
        ASSERT_EQ(passed.count(change.id), 1u) << change.id;
        EXPECT_EQ(passed[change.id], change.value) << change.id;
    }
    EXPECT_GE(stated, 20); // the picked file, the colour, and most pages' toggles and lists
    ASSERT_LT(i + 2, args.size());
    EXPECT_EQ(args[i + 1], "0");
    EXPECT_EQ(args.back(), box.root() + "/games/Any Game.nes");
    // Module names, not page ids, for the two systems whose ids differ.
    EXPECT_TRUE(std::any_of(passed.begin(), passed.end(),
                            [](const auto& p) { return p.first.rfind("-pce_fast.", 0) == 0; }));
    EXPECT_TRUE(std::any_of(passed.begin(), passed.end(),
                            [](const auto& p) { return p.first.rfind("-snes_faust.", 0) == 0; }));
}

} // namespace
