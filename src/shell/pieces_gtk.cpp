/*
 * Parses parts of the GTK interface on demand into builders that are already in use, then wires,
 * fills and places what each parse added. build_piece does the work: it finds the builder through
 * the part's slot, marks the name in gui->built_pieces, tells the new objects from the old ones,
 * and prepares them before packing the widget tree into the slot. Callers reach it by name, from
 * the notebook pages now current (build_shown_pieces), or from an object's id
 * (find_or_build_object), which the index gui->piece_ids turns into a name. Both tables live in
 * GuiState, are created on first use and are freed by release_pieces.
 */
#include "shell/pieces.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>

#include "input/capture.h"
#include "launch/log.h"
#include "library/played.h"
#include "prefs/prefs.h"
#include "prefs/prefs_dialog.h"
#include "settings/binding.h"
#include "settings/firmware_marks.h"
#include "settings/levels.h"
#include "settings/value_lists.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"
#include "shell/handlers.h"
#include "shell/navigation.h"
#include "shell/page_fit.h"

namespace {

// Each has a slot in the main or the preferences document to go into, or is a part of the
// system document.
const char* const kPieces[] = {"settings-netplay",
                               "settings-video",
                               "settings-audio",
                               "settings-misc",
                               "settings-input",
                               "settings-rewind",
                               "settings-osd",
                               "settings-paths",
                               "systems-filters",
                               "systems-resolution",
                               "systems-ntsc",
                               "lynx",
                               "gb",
                               "gba",
                               "ngp",
                               "nes",
                               "pce",
                               "pcefast",
                               "pcfx",
                               "gg",
                               "md",
                               "sms",
                               "ss",
                               "psx",
                               "snes",
                               "snesfaust",
                               "vb",
                               "wswan",
                               "inputdialog",
                               "datfolder",
                               "coversfolder",
                               "logs",
                               nullptr};

// Compares by text, so a name cut out of a widget id or a system id works as well as a pointer
// from kPieces. The nullptr at the end of the table stops this loop and the others that walk it.
bool known_piece(const char* name) {
    for (const char* const* piece = kPieces; *piece != nullptr; ++piece)
        if (strcmp(*piece, name) == 0)
            return true;
    return false;
}

GObject* object_of(GtkBuilder* builder, const char* id) {
    return builder != nullptr ? gtk_builder_get_object(builder, id) : nullptr;
}

// The slot of a piece and the builder it belongs to.
GtkWidget* slot_of(GuiState* gui, const char* name, GtkBuilder** owner = nullptr) {
    const std::string id = std::string("slot-") + name;
    // The main document is asked first. With no slot in either document, the result is nullptr and
    // the owner is the system builder, which is how the system pages and the input dialog get
    // theirs.
    for (GtkBuilder* builder : {gui->main_builder, gui->settings_builder}) {
        GObject* slot = object_of(builder, id.c_str());
        if (slot != nullptr && GTK_IS_BOX(slot)) {
            if (owner != nullptr)
                *owner = builder;
            return GTK_WIDGET(slot);
        }
    }
    if (owner != nullptr)
        *owner = gui->system_builder;
    return nullptr;
}

GtkBuilder* owner_of(GuiState* gui, const char* name) {
    GtkBuilder* owner = nullptr;
    slot_of(gui, name, &owner);
    return owner;
}

// The caller owns the reference returned, from either source, and has to release it.
GBytes* text_of(GuiState* gui, const char* name) {
    return gui->piece_text != nullptr ? gui->piece_text(name) : embedded_piece(name);
}

// The pointer is into the bytes and copies nothing, so the GBytes must outlive every use of the
// text.
const char* text_data(GBytes* bytes) {
    return bytes != nullptr ? static_cast<const char*>(g_bytes_get_data(bytes, nullptr)) : nullptr;
}

// The id of the piece's widget tree: its last top-level object, as the documents are joined.
std::string tree_id(const char* text) {
    // The search relies on the indentation: a line break and exactly two spaces before "<object "
    // mean top level, and nested objects sit deeper and do not match. With top-level objects
    // "rows" and then "tree", the loop ends on the second and the result is "tree".
    const char* last = nullptr;
    for (const char* at = strstr(text, "\n  <object "); at != nullptr;
         at = strstr(at + 1, "\n  <object "))
        last = at;
    if (last == nullptr)
        return {};
    const char* end = strchr(last + 1, '>');
    const char* id = strstr(last, " id=\"");
    // An id found beyond the tag's closing '>' belongs to a child or a later element, so it is
    // refused instead of being taken for the tree's.
    if (id == nullptr || end == nullptr || id > end)
        return {};
    id += strlen(" id=\"");
    const char* close = strchr(id, '"');
    return close != nullptr ? std::string(id, close) : std::string();
}

// What the document's lists get from code before the values are bound.
void before_values(GuiState* gui, const std::string& name) {
    if (name == "settings-audio")
        fill_sound_values(gui);
    else if (name == "settings-video")
        fill_video_values(gui);
}

void hide_object(GtkBuilder* builder, const char* id) {
    if (GObject* object = object_of(builder, id))
        if (GTK_IS_WIDGET(object))
            gtk_widget_hide(GTK_WIDGET(object));
}

// What start-up did to these widgets when every part was built with the window.
void after_values(GuiState* gui, const std::string& name) {
    if (name == "settings-audio") {
        // The rules run here, after set_values_of, so they judge the values just bound and not the
        // document's defaults.
        apply_value_rules(gui);
    } else if (name == "settings-video") {
        // The emulator's switch of the desktop composition acts on Windows only.
        hide_object(gui->main_builder, "-video.disable_composition");
        apply_value_rules(gui);
    } else if (name == "settings-netplay") {
        if (GObject* hosts = object_of(gui->main_builder, "netplayhost")) {
            gui->host_combo = GTK_WIDGET(hosts);
            gtk_widget_set_name(gui->host_combo, "rovena-remembered-list");
        }
    } else if (name == "settings-paths") {
        for (const char* id : {"-filesys.path_firmware", "-filesys.path_pgconfig"})
            if (GObject* entry = object_of(gui->main_builder, id))
                judge_notes_on_entry(GTK_WIDGET(entry), gui);
    } else if (name == "settings-input") {
        // The section can be first opened while gui->executing is set, so the button takes its
        // state from the flag at the moment it is built.
        if (GObject* button = object_of(gui->main_builder, "keyinputbutton"))
            gtk_widget_set_sensitive(GTK_WIDGET(button), !gui->executing);
    } else if (name == "nes" && !gui->has_nes_overclock) {
        // No official version has these two; their frames go, as their widgets would be idle.
        hide_object(gui->system_builder, "frame400");
    } else if (name == "md" && !gui->has_md_overclock) {
        hide_object(gui->system_builder, "frame500");
    } else if (name == "coversfolder") {
        // An empty folder is passed on as nullptr, not as an empty path.
        const std::string& folder = played_covers_folder(gui);
        played_set_covers_folder(gui, folder.empty() ? nullptr : folder.c_str());
    } else if (name == "inputdialog") {
        GObject* dialog = object_of(gui->system_builder, "inputdialog");
        if (dialog != nullptr && GTK_IS_WINDOW(dialog)) {
            gui->input_dialog = GTK_WIDGET(dialog);
            // A key already held when a capture begins is no input.
            watch_held_keys(gui->input_dialog);
            gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(gui->main_window));
        }
    }
}

// The documents have ids of their own: the index keys each by its builder.
std::string index_key(GtkBuilder* builder, const char* id) {
    // For a builder at address 4096 and the id "nes" the key is "4096:nes", so equal ids in two
    // documents stay apart. Keys hold only while the builders live at the same addresses.
    return std::to_string(reinterpret_cast<uintptr_t>(builder)) + ":" + id;
}

// Records each id attribute in the text, whatever element carries it. The key is copied because
// the text is released after indexing; the value is not, so `name` must outlive the table, as the
// literals of kPieces do. If an id occurs twice for one builder, the later piece replaces the
// earlier one.
void index_ids(GHashTable* index, GtkBuilder* builder, const char* name, const char* text) {
    static const char kId[] = " id=\"";
    for (const char* at = strstr(text, kId); at != nullptr; at = strstr(at, kId)) {
        at += strlen(kId);
        const char* close = strchr(at, '"');
        if (close == nullptr)
            break;
        const std::string key = index_key(builder, std::string(at, close).c_str());
        g_hash_table_insert(index, g_strdup(key.c_str()), const_cast<char*>(name));
        at = close;
    }
}

// Which piece of `builder` holds the id, read once from the pieces' texts.
const char* piece_of_id(GuiState* gui, GtkBuilder* builder, const char* id) {
    // The first search reads the texts of all pieces, built or not, and later ones are a single
    // table lookup. Each text is released at the end of its turn of the loop, so they are not all
    // held in memory together.
    if (gui->piece_ids == nullptr) {
        gui->piece_ids = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
        for (const char* const* piece = kPieces; *piece != nullptr; ++piece) {
            g_autoptr(GBytes) text = text_of(gui, *piece);
            if (text != nullptr)
                index_ids(gui->piece_ids, owner_of(gui, *piece), *piece, text_data(text));
        }
    }
    const std::string key = index_key(builder, id);
    return static_cast<const char*>(g_hash_table_lookup(gui->piece_ids, key.c_str()));
}

} // namespace

GBytes* embedded_piece(const char* name) {
    const std::string path = std::string("/org/rovena/ui/pieces/") + name + ".ui";
    // Uncompressed on each lookup; a resource's data always ends with a NUL.
    return g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

// The table does not exist before the first build, which counts as nothing built. A name enters it
// just before its text is parsed, so being in it means the piece was attempted, not that its
// objects are all there.
bool piece_built(const GuiState* gui, const char* name) {
    return gui->built_pieces != nullptr && g_hash_table_contains(gui->built_pieces, name);
}

bool build_piece(GuiState* gui, const char* name) {
    if (name == nullptr || !known_piece(name))
        return false;
    if (piece_built(gui, name))
        return true;
    GtkBuilder* builder = owner_of(gui, name);
    g_autoptr(GBytes) bytes = text_of(gui, name);
    const char* text = text_data(bytes);
    // This return comes before the name is marked, so a piece whose builder or text is not
    // available yet can be asked for again later.
    if (builder == nullptr || text == nullptr)
        return false;
    // Marking before the parse also covers re-entry: if a step below leads to another request for
    // this piece, build_piece returns at once instead of adding the same ids a second time.
    if (gui->built_pieces == nullptr)
        gui->built_pieces = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
    // Once only, even when the text fails: a second try would fail the same way.
    g_hash_table_add(gui->built_pieces, g_strdup(name));

    // Several pieces share one builder, and the parse does not say which objects it added. The set
    // of those present before it gives the difference afterwards; the builder keeps them alive, so
    // their addresses identify them reliably.
    GSList* old = gtk_builder_get_objects(builder);
    std::unordered_set<GObject*> before;
    for (GSList* l = old; l != nullptr; l = l->next)
        before.insert(G_OBJECT(l->data));
    g_slist_free(old);
    g_autoptr(GError) error = nullptr;
    if (gtk_builder_add_from_string(builder, text, -1, &error) == 0) {
        g_autofree gchar* line = g_strdup_printf("Ошибка при чтении части интерфейса «%s»: %s\n",
                                                 name, error != nullptr ? error->message : "");
        print_log(line, kFrontendLog, gui);
        return false;
    }
    // The lists own only their links, not the objects, so g_slist_free is enough for them.
    // Prepending puts `added` in the reverse of the builder's order.
    GSList* all = gtk_builder_get_objects(builder);
    GSList* added = nullptr;
    for (GSList* l = all; l != nullptr; l = l->next)
        if (before.count(G_OBJECT(l->data)) == 0)
            added = g_slist_prepend(added, l->data);
    g_slist_free(all);

    // Only the handlers of the objects just added are still waiting to be connected.
    connect_handlers(builder, gui);
    // Long captions wrap, so no page needs to be wider than the window: a section's when it is
    // put in place (or its tab is first shown), a system's pages when placed (navigation), the
    // dialog's now.
    if (strcmp(name, "inputdialog") == 0)
        fit_captions_of(added);
    const std::string piece = name;
    // The order matters from here: lists are filled, then values are bound to the new widgets,
    // then the rules that depend on those values are applied.
    before_values(gui, piece);
    set_values_of(added, gui);
    restore_kept_toggles(gui);
    after_values(gui, piece);
    add_firmware_marks(gui);
    // Only the new objects are passed, as tooltips need changing here just when the setting has
    // them off.
    if (!tooltips_shown(gui))
        display_tooltips_of(added, FALSE);
    g_slist_free(added);

    // A piece without a slot stays unplaced here: a system's pages are put into their boxes by
    // system_selected, and the input dialog is a window of its own.
    if (GtkWidget* slot = slot_of(gui, name)) {
        // `text` is still valid here because `bytes` is released only when the function returns.
        // The parent test keeps a tree that already sits in a container from being packed again,
        // which GTK refuses.
        GObject* tree = object_of(builder, tree_id(text).c_str());
        if (tree != nullptr && GTK_IS_WIDGET(tree) &&
            gtk_widget_get_parent(GTK_WIDGET(tree)) == nullptr) {
            gtk_box_pack_start(GTK_BOX(slot), GTK_WIDGET(tree), TRUE, TRUE, 0);
            // In a tab not shown yet the captions are left alone, as that tab's first showing fits
            // its whole content.
            if (!waits_for_its_tab(gui, slot))
                fit_captions_within(GTK_WIDGET(tree));
        }
        // A system tab shows the selected system's values, its level and its notes.
        if (gui->system_id != nullptr && gui->system_notebook != nullptr &&
            gtk_widget_is_ancestor(slot, gui->system_notebook)) {
            // system_selected did this for the widgets that existed when the system was chosen; a
            // tab built later has to catch up. With no system selected there is nothing to show
            // yet, and the next selection does it.
            refill_system_widgets(gui);
            show_level(gui);
            judge_system_notes(gui);
        }
    }
    return true;
}

namespace {

// The id itself names the piece: "slot-logs" builds "logs". Anything else, including nullptr or a
// widget without an id, is passed over, so callers need not check what a page holds.
void build_slot(GuiState* gui, GtkWidget* widget) {
    const char* id = widget != nullptr ? gtk_buildable_get_name(GTK_BUILDABLE(widget)) : nullptr;
    if (id != nullptr && g_str_has_prefix(id, "slot-"))
        build_piece(gui, id + strlen("slot-"));
}

// An empty notebook gives no page, and build_slot then does nothing.
void build_slot_page(GuiState* gui, GtkNotebook* notebook) {
    if (notebook != nullptr)
        build_slot(gui,
                   gtk_notebook_get_nth_page(notebook, gtk_notebook_get_current_page(notebook)));
}

} // namespace

void build_shown_pieces(GuiState* gui) {
    GObject* tabs = object_of(gui->main_builder, "notebook1");
    if (tabs == nullptr || !GTK_IS_NOTEBOOK(tabs))
        return;
    GtkNotebook* notebook = GTK_NOTEBOOK(tabs);
    GtkWidget* page = gtk_notebook_get_nth_page(notebook, gtk_notebook_get_current_page(notebook));
    if (page == nullptr)
        return;
    // A tab whose whole content is built when first shown (the logs).
    if (GTK_IS_BIN(page))
        build_slot(gui, gtk_bin_get_child(GTK_BIN(page)));
    else if (GTK_IS_CONTAINER(page)) {
        // Only a sole child can be a slot standing for the whole tab; a page with several children
        // has content of its own.
        GList* children = gtk_container_get_children(GTK_CONTAINER(page));
        if (children != nullptr && children->next == nullptr)
            build_slot(gui, GTK_WIDGET(children->data));
        g_list_free(children);
    }
    // The ancestor tests limit the work to the visible tab: a section or system tab that is
    // current inside a hidden page of the main notebook is not built until that page is shown.
    if (gui->global_notebook != nullptr && gtk_widget_is_ancestor(gui->global_notebook, page))
        build_slot_page(gui, GTK_NOTEBOOK(gui->global_notebook));
    if (gui->system_notebook != nullptr && gtk_widget_is_ancestor(gui->system_notebook, page))
        build_slot_page(gui, GTK_NOTEBOOK(gui->system_notebook));
}

// Pieces already built cost only a table lookup, and one that fails does not stop the rest.
void build_every_piece(GuiState* gui) {
    for (const char* const* piece = kPieces; *piece != nullptr; ++piece)
        build_piece(gui, *piece);
}

GObject* find_or_build_object(GuiState* gui, GtkBuilder* builder, const char* id) {
    if (builder == nullptr || id == nullptr)
        return nullptr;
    // The builder is asked first, so the index is made only when an id is really missing from it.
    if (GObject* object = gtk_builder_get_object(builder, id))
        return object;
    const char* piece = piece_of_id(gui, builder, id);
    if (piece == nullptr || !build_piece(gui, piece))
        return nullptr;
    // A second lookup is needed because build_piece reports only success. It can still give
    // nullptr when the piece was marked earlier but the object is not in the builder.
    return gtk_builder_get_object(builder, id);
}

const char* const* piece_names() {
    return kPieces;
}

// Frees the two tables but no widgets, which belong to the builders and their containers. Clearing
// the pointers makes a second call harmless. Build nothing afterwards: with the marks gone,
// build_piece would parse a piece into its builder again.
void release_pieces(GuiState* gui) {
    if (gui->built_pieces != nullptr)
        g_hash_table_destroy(gui->built_pieces);
    gui->built_pieces = nullptr;
    if (gui->piece_ids != nullptr)
        g_hash_table_destroy(gui->piece_ids);
    gui->piece_ids = nullptr;
}
