/*
 * Keeps the level the system pages edit, holds that level's override files in memory, and fills
 * and marks the widgets from them. update_level_choice and level_changed pick the level, reload
 * reads its files into lines and layers, and show_level then goes over the bound widgets. A
 * widget's change runs through store_level_change, write_level and write_top, which writes one
 * line, reads the files again and tells the registered listener; a reset takes the same path with
 * a null value. The state is one SettingLevels per GuiState, and its layers go stale unless reload
 * follows a change of level, module, game or file.
 */
#include "settings/levels.h"

#include <set>
#include <string>
#include <vector>

#include "platform/emulator_files.h"
#include "settings/binding.h"
#include "settings/option_names.h"
#include "settings/option_record.h"
#include "shell/gui_state.h"

// The paths, lines and layers belong together and are replaced together by reload. A path is empty
// when the shown level does not read that file, and code here takes an empty path as "no such
// file".
struct SettingLevels {
    SettingLevel level = SettingLevel::all_games;
    std::string module; // the shown system's module ("nes")
    std::string game;   // the selected game, for the game's level
    std::string module_file;
    std::string game_file;
    OptionLayer module_layer;
    OptionLayer game_layer;
    LevelFile module_lines;
    LevelFile game_lines;
    bool filling = false; // the choice's rows are being put in
    // A widget to show its level's value again once its own change has been handled.
    GtkWidget* refill = nullptr; // a reference held
    // Id of the pending idle call, 0 when none waits. That call holds a plain pointer to this
    // struct, so the source must be removed before the struct is freed.
    guint refill_source = 0;
    GuiState* gui = nullptr;
    // The names in the pgconfig folder, for the marks of the game list.
    std::set<std::string> own_files;
    // The folder own_files was listed from; a game whose file belongs in another folder makes the
    // list be read again.
    std::string own_folder;
    bool own_listed = false;
    // Both callbacks stay null until set_level_sources runs, so they are tested before a call.
    IdentifiedModule identified = nullptr;
    LevelFilesChanged changed = nullptr;
};

namespace {

const char kFixedTooltip[] = "Эту настройку эмулятор читает до загрузки игры: файлы системы и "
                             "игры её не меняют. Она задаётся только для всех игр.";
// Object data key that leads from a menu item, or from a combo box's inner child, back to the
// bound widget it acts for.
const char kOwner[] = "rovena-level-owner";

// Creates the state on first use. Functions that merely ask about the level test
// gui->setting_levels themselves, so that asking creates nothing.
SettingLevels& levels_of(GuiState* gui) {
    if (gui->setting_levels == nullptr)
        gui->setting_levels.reset(new SettingLevels);
    return *gui->setting_levels;
}

// The prefix carries a leading dash: "-nes" gives "nes". A null prefix, or one without the dash,
// gives "", which leaves only the level for all games. The result is copied into a string before
// g_autofree releases the prefix.
std::string shown_module(GuiState* gui) {
    g_autofree gchar* prefix = system_prefix(gui->system_id);
    return prefix != nullptr && prefix[0] == '-' ? prefix + 1 : "";
}

std::string pgconfig_folder(GuiState* gui) {
    if (gui->emulator_home == nullptr)
        return "";
    return emulator_folder_setting(
        gui->emulator_home, stored_value(option_record(gui), OptionKey{"filesys.path_pgconfig"}),
        "pgconfig");
}

std::string home(GuiState* gui) {
    return gui->emulator_home != nullptr ? gui->emulator_home : "";
}

// For messages only: the display name is valid UTF-8 but may differ from the real file name, so it
// must not be used to open a file.
std::string shown(const std::string& path) {
    g_autofree gchar* text = g_filename_display_name(path.c_str());
    return text;
}

// Reads the files of the shown level again.
void reload(GuiState* gui) {
    // At the system's level just module_file is set; at the game's level both are, since the
    // system's file still decides what the game's leaves out.
    SettingLevels& l = levels_of(gui);
    const std::string pgconfig = pgconfig_folder(gui);
    l.module_file = l.level != SettingLevel::all_games
                        ? level_file_path(SettingLevel::system, home(gui), pgconfig, l.module, "")
                        : "";
    l.game_file = l.level == SettingLevel::game
                      ? level_file_path(SettingLevel::game, home(gui), pgconfig, l.module, l.game)
                      : "";
    // A level without a path gets an empty LevelRead, so lines of the level shown before do not
    // linger.
    LevelRead module = l.module_file.empty() ? LevelRead{} : read_level_file(l.module_file);
    LevelRead game = l.game_file.empty() ? LevelRead{} : read_level_file(l.game_file);
    l.module_lines = std::move(module.file);
    l.game_lines = std::move(game.file);
    // The layers are built from the lines now stored in the struct, so the moves above must come
    // first.
    l.module_layer = level_layer(l.module_file, l.module_lines);
    l.game_layer = level_layer(l.game_file, l.game_lines);
}

// Lowest level first: the system's layer, then the game's, which overrides it. The pointers lead
// into `l` and hold no copies.
std::vector<const OptionLayer*> layers(const SettingLevels& l) {
    switch (l.level) {
    case SettingLevel::all_games:
        break;
    case SettingLevel::system:
        return {&l.module_layer};
    case SettingLevel::game:
        return {&l.module_layer, &l.game_layer};
    }
    return {};
}

// The file a change at the shown level goes to.
const std::string& top_file(const SettingLevels& l) {
    // For all games this returns module_file, which reload has left empty, so callers get ""
    // there. The result is a reference to a member that reload overwrites; copy it if it must
    // outlive a reload.
    return l.level == SettingLevel::game ? l.game_file : l.module_file;
}

// The captions of a widget: its mnemonic labels and a check button's own text.
std::vector<GtkLabel*> captions(GtkWidget* widget) {
    std::vector<GtkLabel*> found;
    GList* labels = gtk_widget_list_mnemonic_labels(widget);
    for (GList* l = labels; l != nullptr; l = l->next)
        if (GTK_IS_LABEL(l->data))
            found.push_back(GTK_LABEL(l->data));
    // The list is ours to free, the labels in it are not.
    g_list_free(labels);
    if (GTK_IS_BUTTON(widget)) {
        // A button may hold an image or a box instead of a label, or nothing, so the child is
        // tested before it counts as a caption.
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        if (child != nullptr && GTK_IS_LABEL(child))
            found.push_back(GTK_LABEL(child));
    }
    return found;
}

// Every page switch styles every caption again, mostly as it was: a label given its attributes
// lays its text out anew and has the page laid out again, each widget's new bounds told to an
// assistive technology; the same attributes are not set again.
void set_caption_attributes(GtkLabel* label, PangoAttrList* attributes) {
    PangoAttrList* current = gtk_label_get_attributes(label);
    // The pointer comparison also covers the case where both are null, a plain caption that stays
    // plain.
    if (current == attributes ||
        (current != nullptr && attributes != nullptr && pango_attr_list_equal(current, attributes)))
        return;
    gtk_label_set_attributes(label, attributes);
}

void style_captions(GtkWidget* widget, bool bold, bool faulty) {
    for (GtkLabel* label : captions(widget)) {
        // Null attributes take off the bold and the red a former level may have left.
        if (!bold && !faulty) {
            set_caption_attributes(label, nullptr);
            continue;
        }
        PangoAttrList* attributes = pango_attr_list_new();
        if (bold)
            pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
        // Pango's colour channels run to 65535, so 0xc000 (49152) is a red at three quarters of
        // full strength.
        if (faulty)
            pango_attr_list_insert(attributes, pango_attr_foreground_new(0xc000, 0, 0));
        set_caption_attributes(label, attributes);
        // The label holds its own reference to the list, if it took it, so ours is dropped in
        // either case.
        pango_attr_list_unref(attributes);
    }
}

// The refused lines of the shown level's files for one option, as a note.
std::string fault_note(const SettingLevels& l, const std::string& key, ValueKind kind) {
    std::string note;
    const struct {
        const std::string* path;
        const LevelFile* file;
    } files[] = {{&l.module_file, &l.module_lines}, {&l.game_file, &l.game_lines}};
    for (const auto& f : files) {
        if (f.path->empty())
            continue;
        for (const LevelLine& line : f.file->lines) {
            if (line.name != key)
                continue;
            LineFault fault = line_fault(line, kind);
            if (fault == LineFault::none)
                continue;
            if (!note.empty())
                note += "\n";
            note += "Строка " + std::to_string(line.number) + " файла " + shown(*f.path) + ": " +
                    line_fault_text(fault) + ". С такой строкой эмулятор не запустит игру.";
        }
    }
    return note;
}

// Marks one bound widget for the shown level.
void mark_widget(GtkWidget* widget, GuiState* gui) {
    // Three outcomes: an option the level does not edit loses its marks, one the emulator reads
    // too early is shown as fixed, and the rest get bold for "set here" and red for a refused
    // line.
    g_autofree gchar* name = bound_option_name(widget, gui);
    SettingLevels& l = levels_of(gui);
    // Clearing is needed here because the same widget may still carry the marks of the level shown
    // before.
    if (name == nullptr || !level_edits(gui, name)) {
        mark_fixed_option(widget, false);
        style_captions(widget, false, false);
        set_tooltip_note(widget, TooltipNote::level, nullptr, gui);
        return;
    }
    if (!option_overridable(name)) {
        mark_fixed_option(widget, true);
        style_captions(widget, false, false);
        set_tooltip_note(widget, TooltipNote::level, kFixedTooltip, gui);
        return;
    }
    mark_fixed_option(widget, false);
    // The two marks are independent. At the game's level a faulty line in the system's file alone
    // makes the caption red but not bold, because the game's file does not set the option.
    const bool here = set_at_level(widget, gui);
    const std::string faults =
        fault_note(l, option_key(name), option_widget_kind(G_OBJECT(widget)));
    style_captions(widget, here, !faults.empty());
    std::string note;
    if (here)
        note = "Задано в файле " + shown(top_file(l)) +
               ". «Сбросить» в меню правой кнопки вернёт значение уровня ниже.";
    if (!faults.empty())
        note += (note.empty() ? "" : "\n") + faults;
    set_tooltip_note(widget, TooltipNote::level, note.empty() ? nullptr : note.c_str(), gui);
}

// Has the shape of a GtkCallback so that it can pass itself to gtk_container_forall; `list` is the
// vector being filled. It also goes down into bound widgets, and forall reaches the internal
// children of composite ones.
void collect_bound(GtkWidget* widget, gpointer list) {
    if (g_object_get_data(G_OBJECT(widget), "cname") != nullptr)
        static_cast<std::vector<GtkWidget*>*>(list)->push_back(widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), collect_bound, list);
}

// The bound widgets of the system's tabs: its own page and the shared ones.
std::vector<GtkWidget*> system_widgets(GuiState* gui) {
    std::vector<GtkWidget*> widgets;
    if (gui->system_notebook != nullptr)
        collect_bound(gui->system_notebook, &widgets);
    return widgets;
}

void tell_failure(GuiState* gui, const std::string& text) {
    // The text goes in as an argument of "%s", so a percent sign in a file name is not read as a
    // format.
    GtkWidget* dialog = gtk_message_dialog_new(
        gui->main_window != nullptr ? GTK_WINDOW(gui->main_window) : nullptr,
        GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

gboolean refill_now(gpointer data) {
    SettingLevels* l = static_cast<SettingLevels*>(data);
    // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; otherwise the
    // deleter could try to remove a source that is gone.
    l->refill_source = 0;
    GtkWidget* widget = l->refill;
    // The widget is taken out of the struct before it is filled, so a refill_later called
    // meanwhile can store its own widget and start a new idle call.
    l->refill = nullptr;
    if (widget != nullptr) {
        fill_option_widget(widget, l->gui);
        mark_widget(widget, l->gui);
        g_object_unref(widget);
    }
    return G_SOURCE_REMOVE;
}

// A widget cannot be set back inside its own change: an adjustment would run the change again.
void refill_later(GtkWidget* widget, GuiState* gui) {
    // One widget waits at a time: a later call replaces the waiting one and shares the idle call
    // already queued. The reference keeps the object alive until then.
    SettingLevels& l = levels_of(gui);
    if (l.refill != nullptr)
        g_object_unref(l.refill);
    l.refill = GTK_WIDGET(g_object_ref(widget));
    l.gui = gui;
    if (l.refill_source == 0)
        l.refill_source = g_idle_add(refill_now, &l);
}

// Writes (or removes, with nullptr) the option's line of the shown level's file; on failure
// the user is told and nothing is lost.
bool write_top(GuiState* gui, const char* full_name, const char* value) {
    SettingLevels& l = levels_of(gui);
    // A copy, since reload below assigns new strings to the members top_file refers to.
    const std::string path = top_file(l);
    std::string error;
    // A null value is passed on as the request to remove the line. An empty path never reaches the
    // writer and gets its own message below.
    bool written = !path.empty() && write_level_setting(path, option_key(full_name), value, &error);
    if (!written) {
        if (path.empty())
            error = "неизвестно, где эмулятор ищет этот файл";
        tell_failure(gui, "Настройка не записана: " + error +
                              ". Настройки этого уровня "
                              "остались прежними.");
    }
    // Done after a failure too, so that what is held in memory matches what the disk now has.
    reload(gui);
    // The write may have created or removed a game's own file, so the folder listing behind the
    // marks in the game list is dropped and the list redrawn.
    l.own_listed = false;
    if (gui->game_view != nullptr)
        gtk_widget_queue_draw(gui->game_view);
    if (written && l.changed != nullptr)
        l.changed(gui);
    return written;
}

// After an ordinary change the widget already shows the new value and needs only its marks. A
// failed write leaves it with a value the file does not have, so it is filled again from the idle
// loop.
void write_level(GtkWidget* widget, const char* full_name, const char* value, GuiState* gui) {
    if (!write_top(gui, full_name, value)) {
        refill_later(widget, gui);
    } else {
        // A reset comes from the widget's menu, outside its change: it shows the level below now.
        if (value == nullptr)
            fill_option_widget(widget, gui);
        mark_widget(widget, gui);
    }
}

void reset_activated(GtkMenuItem* item, GuiState* gui) {
    GtkWidget* widget = GTK_WIDGET(g_object_get_data(G_OBJECT(item), kOwner));
    if (widget != nullptr)
        reset_level_option(widget, gui);
}

// A click on a combo box's inner child must act on the combo box; a widget without the key is its
// own owner.
GtkWidget* owner_of(GtkWidget* widget) {
    gpointer owner = g_object_get_data(G_OBJECT(widget), kOwner);
    return owner != nullptr ? GTK_WIDGET(owner) : widget;
}

// Handles just the single press of the right button. FALSE, also when there is nothing to reset,
// lets the widget treat the click as usual.
gboolean level_button_press(GtkWidget* widget, GdkEventButton* event, GuiState* gui) {
    if (event->type != GDK_BUTTON_PRESS || event->button != 3)
        return FALSE;
    GtkWidget* menu = level_menu(owner_of(widget), gui);
    if (menu == nullptr)
        return FALSE;
    // The menu is built anew for each click and destroyed when it closes. "selection-done" comes
    // after the chosen item's "activate", so reset_activated can still read the owner from the
    // item.
    g_signal_connect(menu, "selection-done", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, event->button, event->time);
    return TRUE;
}

// The entry's own menu is extended rather than replaced, so copy and paste stay. Without a line at
// this level it is left as it was.
void level_populate_popup(GtkEntry* entry, GtkMenu* menu, GuiState* gui) {
    if (!set_at_level(GTK_WIDGET(entry), gui))
        return;
    GtkWidget* separator = gtk_separator_menu_item_new();
    GtkWidget* item = gtk_menu_item_new_with_label("Сбросить");
    g_object_set_data(G_OBJECT(item), kOwner, entry);
    g_signal_connect(item, "activate", G_CALLBACK(reset_activated), gui);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), separator);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(separator);
    gtk_widget_show(item);
}

// A GtkCallback carries a single pointer, used here for the owner, so the GuiState is read from
// the owner's data. connect_level_menu has to store it there before visiting the children.
void connect_inner(GtkWidget* child, gpointer owner) {
    g_object_set_data(G_OBJECT(child), kOwner, owner);
    gtk_widget_add_events(child, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(child, "button-press-event", G_CALLBACK(level_button_press),
                     g_object_get_data(G_OBJECT(owner), "rovena-level-gui"));
}

} // namespace

void set_level_sources(GuiState* gui, IdentifiedModule identified, LevelFilesChanged changed) {
    SettingLevels& l = levels_of(gui);
    l.identified = identified;
    l.changed = changed;
}

std::string game_level_module(GuiState* gui, const char* game) {
    if (game == nullptr)
        return "";
    std::string module = game_module_of(game);
    // The extension decides first; identification is asked only when that gives nothing and a
    // callback has been set.
    if (module.empty() && gui->setting_levels != nullptr && gui->setting_levels->identified)
        module = gui->setting_levels->identified(gui, game);
    return module;
}

void SettingLevelsDeleter::operator()(SettingLevels* l) const {
    // The queued call would otherwise run with a pointer to freed memory. Since it will not run
    // now, the reference it would have dropped is dropped here.
    if (l->refill_source != 0)
        g_source_remove(l->refill_source);
    if (l->refill != nullptr)
        g_object_unref(l->refill);
    delete l;
}

void release_setting_levels(GuiState* gui) {
    gui->setting_levels.reset();
}

SettingLevel shown_level(GuiState* gui) {
    return gui->setting_levels != nullptr ? gui->setting_levels->level : SettingLevel::all_games;
}

std::string shown_level_file(GuiState* gui) {
    return gui->setting_levels != nullptr ? top_file(*gui->setting_levels) : "";
}

// True also guarantees that gui->setting_levels exists, which the callers rely on when they
// dereference it without a test of their own.
bool level_edits(GuiState* gui, const char* full_name) {
    const SettingLevels* l = gui->setting_levels.get();
    return l != nullptr && l->level != SettingLevel::all_games && full_name != nullptr &&
           !l->module.empty() && option_module(full_name) == l->module;
}

const char* level_value(GuiState* gui, const char* full_name) {
    OptionRecord record = option_record(gui);
    // An option the emulator reads before the game loads shows the record's value even if an
    // override file names it, because the line would have no effect.
    if (!level_edits(gui, full_name) || !option_overridable(full_name))
        return stored_value(record, full_name);
    return effective_value(record, layers(*gui->setting_levels), full_name).value;
}

bool set_at_level(GtkWidget* widget, GuiState* gui) {
    g_autofree gchar* name = bound_option_name(widget, gui);
    if (name == nullptr || !level_edits(gui, name) || !option_overridable(name))
        return false;
    const SettingLevels& l = *gui->setting_levels;
    // Only the file being edited counts. At the game's level an option set in the system's file
    // alone gives false: its value is shown, but there is nothing to reset here.
    const OptionLayer& top = l.level == SettingLevel::game ? l.game_layer : l.module_layer;
    return top.values.count(option_key(name)) != 0;
}

void store_level_change(GtkWidget* widget, const char* full_name, const char* value,
                        GuiState* gui) {
    if (!option_overridable(full_name))
        return;
    // Null means "remove the line" further down, so a widget's null value becomes an empty one and
    // cannot turn into a reset.
    write_level(widget, full_name, value != nullptr ? value : "", gui);
}

bool write_level_option(GuiState* gui, const char* full_name, const char* value) {
    if (!level_edits(gui, full_name) || !option_overridable(full_name))
        return false;
    return write_top(gui, full_name, value);
}

void reset_level_option(GtkWidget* widget, GuiState* gui) {
    g_autofree gchar* name = bound_option_name(widget, gui);
    if (name == nullptr || !level_edits(gui, name) || !option_overridable(name))
        return;
    // The null value removes the line and also has write_level fill the widget from the level
    // below.
    write_level(widget, name, nullptr, gui);
}

GtkWidget* level_menu(GtkWidget* widget, GuiState* gui) {
    if (!set_at_level(widget, gui))
        return nullptr;
    GtkWidget* menu = gtk_menu_new();
    GtkWidget* item = gtk_menu_item_new_with_label("Сбросить");
    // A plain pointer without a reference: the widget has to outlive the menu.
    g_object_set_data(G_OBJECT(item), kOwner, widget);
    g_signal_connect(item, "activate", G_CALLBACK(reset_activated), gui);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
    return menu;
}

void connect_level_menu(GtkWidget* widget, GuiState* gui) {
    // An entry brings up its own context menu, so the item is added to that one; a button handler
    // would put a second menu in its place.
    if (GTK_IS_ENTRY(widget)) {
        g_signal_connect(widget, "populate-popup", G_CALLBACK(level_populate_popup), gui);
        return;
    }
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(level_button_press), gui);
    // A combo box's clicks land on its inner button, which keeps them.
    if (GTK_IS_COMBO_BOX(widget)) {
        // connect_inner reads this key, so it is set before the children are visited. forall is
        // used because foreach would skip internal children such as the combo box's button.
        g_object_set_data(G_OBJECT(widget), "rovena-level-gui", gui);
        gtk_container_forall(GTK_CONTAINER(widget), connect_inner, widget);
    }
}

// Marks come from the lines and layers in memory, not from the disk, so a caller whose level or
// files have changed runs reload first.
void show_level(GuiState* gui) {
    for (GtkWidget* widget : system_widgets(gui)) {
        fill_option_widget(widget, gui);
        mark_widget(widget, gui);
    }
}

void update_level_choice(GuiState* gui) {
    SettingLevels& l = levels_of(gui);
    const std::string module = shown_module(gui);
    const std::string game = gui->rom_path != nullptr ? gui->rom_path : "";
    // The game's level is offered only when the game belongs to the shown system: with the "nes"
    // page open, a selected game of another module leaves just the first two rows.
    const bool game_offered =
        !module.empty() && !game.empty() && game_level_module(gui, game.c_str()) == module;
    // Falls back one step at a time: from the game to its system, and to all games when no system
    // is shown. The later test wins if both apply.
    SettingLevel level = l.level;
    if (level == SettingLevel::game && !game_offered)
        level = SettingLevel::system;
    if (module.empty())
        level = SettingLevel::all_games;

    GObject* combo = gui->main_builder != nullptr
                         ? gtk_builder_get_object(gui->main_builder, "levelcombo")
                         : nullptr;
    if (combo != nullptr && GTK_IS_COMBO_BOX(combo)) {
        GtkListStore* store = GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
        // Clearing, inserting and choosing rows make the combo box emit "changed"; while this is
        // set level_changed ignores it and does not take it for the user's choice.
        l.filling = true;
        // GTK needs valid UTF-8, while the names may come from file names in another encoding.
        g_autofree gchar* system =
            g_utf8_make_valid(gui->system_name != nullptr ? gui->system_name : module.c_str(), -1);
        g_autofree gchar* name = g_utf8_make_valid(
            gui->rom_name != nullptr ? gui->rom_name : game_file_base(game).c_str(), -1);
        const std::string rows[] = {"для всех игр", std::string("для системы ") + system,
                                    std::string("для игры «") + name + "»"};
        // The rows are ordered like the levels, so the first 1, 2 or 3 of them are used and
        // int(level) serves as the row index below.
        const int offered = module.empty() ? 1 : game_offered ? 3 : 2;
        // Each system switch comes here: rows that stay are renamed in place, as emptying the
        // list would remove and add the rows' menu items (and tell an assistive technology so).
        // The row shown is chosen anew when its text changes: that is what tells an assistive
        // technology of the list's new name.
        GtkTreeModel* model = GTK_TREE_MODEL(store);
        GtkTreeIter shown;
        g_autofree gchar* shown_text = nullptr;
        if (gtk_tree_model_iter_nth_child(model, &shown, nullptr, int(level)))
            gtk_tree_model_get(model, &shown, 0, &shown_text, -1);
        // Example: with three rows and "для всех игр" shown, a switch of system keeps row 0 and
        // renames rows 1 and 2 in place. With the system's row shown, its text differs, so the
        // list is emptied and the loop inserts the rows anew.
        if (gtk_tree_model_iter_n_children(model, nullptr) != offered ||
            (shown_text != nullptr && rows[int(level)] != shown_text))
            gtk_list_store_clear(store);
        for (int row = 0; row < offered; ++row) {
            GtkTreeIter iter;
            // Fails past the last row, which after a clear means for each row.
            if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, row)) {
                gtk_list_store_insert_with_values(store, nullptr, row, 0, rows[row].c_str(), 1, row,
                                                  -1);
                continue;
            }
            g_autofree gchar* text = nullptr;
            gtk_tree_model_get(model, &iter, 0, &text, -1);
            if (g_strcmp0(text, rows[row].c_str()) != 0)
                gtk_list_store_set(store, &iter, 0, rows[row].c_str(), 1, row, -1);
        }
        gtk_combo_box_set_active(GTK_COMBO_BOX(combo), int(level));
        gtk_widget_set_sensitive(GTK_WIDGET(combo), offered > 1);
        l.filling = false;
    }
    // Compared before the new state is stored. Another game matters only at the game's level,
    // another module at any level, since the pages then belong to another system.
    const bool moved =
        level != l.level || module != l.module || (level == SettingLevel::game && game != l.game);
    l.level = level;
    l.module = module;
    l.game = game;
    reload(gui);
    // At an override level the widgets are filled even if nothing moved, because reload may have
    // found other contents in the files. For all games they depend on no override file.
    if (moved || level != SettingLevel::all_games)
        show_level(gui);
}

void level_changed(GtkComboBox* combo, GuiState* gui) {
    SettingLevels& l = levels_of(gui);
    if (l.filling)
        return;
    GtkTreeIter iter;
    if (!gtk_combo_box_get_active_iter(combo, &iter))
        return;
    int level = 0;
    // Column 1 holds the level's number, put there by update_level_choice. Module and game are
    // already current from that call, so only the level changes here.
    gtk_tree_model_get(gtk_combo_box_get_model(combo), &iter, 1, &level, -1);
    if (level == int(l.level))
        return;
    l.level = SettingLevel(level);
    reload(gui);
    show_level(gui);
}

ValueKind option_value_kind(GuiState* gui, const std::string& key) {
    const std::string full = "-" + key;
    const std::string module = option_module(full);
    // A widget may be named by the full option or, on a page shared by systems, without the
    // module: if the module of "-nes.xscale" is "nes", the ids tried are "-nes.xscale" and
    // ".xscale".
    std::vector<std::string> ids = {full};
    if (!module.empty())
        ids.push_back("." + key.substr(module.size() + 1));
    // The system's own page is searched before the main window. When neither has the widget the
    // kind is unknown, and line_fault then judges only the form of a line.
    for (GtkBuilder* builder : {gui->system_builder, gui->main_builder}) {
        if (builder == nullptr)
            continue;
        for (const std::string& id : ids) {
            // A page not shown yet tells its widget's kind once built.
            GObject* object = ui_object(gui, builder, id.c_str());
            if (object != nullptr && GTK_IS_WIDGET(object))
                return option_widget_kind(object);
        }
    }
    return ValueKind::unknown;
}

std::vector<std::string> game_level_files(GuiState* gui, const char* game) {
    if (game == nullptr)
        return {};
    const std::string module = game_level_module(gui, game);
    std::vector<std::string> files;
    for (SettingLevel level : {SettingLevel::system, SettingLevel::game}) {
        std::string path = level_file_path(level, home(gui), pgconfig_folder(gui), module, game);
        if (!path.empty())
            files.push_back(path);
    }
    return files;
}

std::string game_level_file(GuiState* gui, const char* game) {
    if (game == nullptr)
        return "";
    return level_file_path(SettingLevel::game, home(gui), pgconfig_folder(gui),
                           game_level_module(gui, game), game);
}

void forget_own_files(GuiState* gui) {
    levels_of(gui).own_listed = false;
}

std::string own_settings_file(GuiState* gui, const char* game) {
    const std::string path = game_level_file(gui, game);
    if (path.empty())
        return "";
    SettingLevels& l = levels_of(gui);
    g_autofree gchar* folder = g_path_get_dirname(path.c_str());
    // One listing answers for the whole game list, instead of a file test per game. It is read
    // again when marked stale or when the folder differs.
    if (!l.own_listed || l.own_folder != folder) {
        l.own_files.clear();
        l.own_folder = folder;
        // Set even if the folder cannot be opened: the empty set then stands for "no own files",
        // and the folder is not tried again for each game.
        l.own_listed = true;
        if (GDir* dir = g_dir_open(folder, 0, nullptr)) {
            while (const char* name = g_dir_read_name(dir))
                l.own_files.insert(name);
            g_dir_close(dir);
        }
    }
    g_autofree gchar* name = g_path_get_basename(path.c_str());
    return l.own_files.count(name) != 0 ? path : "";
}

bool delete_game_settings(GuiState* gui, const char* game) {
    const std::string path = own_settings_file(gui, game);
    if (path.empty())
        return false;
    GtkWidget* ask = gtk_message_dialog_new(
        gui->main_window != nullptr ? GTK_WINDOW(gui->main_window) : nullptr,
        GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
        "Удалить настройки игры из файла %s? Игра снова будет запускаться с настройками системы "
        "и всех игр.",
        shown(path).c_str());
    // Closing the dialog in another way than with "Yes" counts as a refusal.
    const bool agreed = gtk_dialog_run(GTK_DIALOG(ask)) == GTK_RESPONSE_YES;
    gtk_widget_destroy(ask);
    if (!agreed)
        return false;
    std::string error;
    const bool removed = remove_level_file(path, &error);
    if (!removed)
        tell_failure(gui, "Настройки игры не удалены: " + error + ".");
    SettingLevels& l = levels_of(gui);
    // Dropped after a failed removal as well, so the next question about own files looks at the
    // folder again.
    l.own_listed = false;
    if (gui->game_view != nullptr)
        gtk_widget_queue_draw(gui->game_view);
    if (removed && l.changed != nullptr)
        l.changed(gui);
    // For all games the widgets show the record, which this does not touch. At the other levels
    // the values of the removed file must leave both memory and widgets.
    if (l.level != SettingLevel::all_games) {
        reload(gui);
        show_level(gui);
    }
    return removed;
}
