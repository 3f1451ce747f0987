// Checks over the three interface documents as the program embeds them, each with the parts of
// it built later (shell/pieces.h) joined in, meant to catch the
// typing slips that GtkBuilder accepts silently: an option id on a widget the binding skips,
// a shared or paged adjustment, an initial row the model lacks, a caption pointing nowhere,
// a signal object that is connected swapped.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "shell/pieces.h"
#include "shell/startup.h"

namespace {

// Reads the XML of each embedded document in two ways: a GMarkup pass records what was written,
// and GtkBuilder turns the same text into live objects. The suite set-up does both and leaves the
// results in g_documents, which the tests then only read. Tests on ids, tooltips, adjustments and
// cell renderers walk the live objects, while those on digits, active rows, captions and signals
// start from the recorded facts. The set-up keeps the order main, system, settings, and one test
// picks documents by that position.
const char* const kDocuments[] = {"main", "system", "settings"};

// The settings pages of the system document carry the system's id; they are containers.
const std::set<std::string> kSystemPages = {
    "-lynx", "-gb",  "-gba", "-ngp", "-nes",  "-pce",       "-pcefast", "-pcfx", "-gg",
    "-md",   "-sms", "-ss",  "-psx", "-snes", "-snesfaust", "-vb",      "-wswan"};

// What the XML says, beyond what a loaded builder can tell.
struct DocumentFacts {
    // Holds objects written with both an id and a class. The lookup in on_end can add an empty id
    // with an empty class, which matches none of the class tests there.
    std::map<std::string, std::string> classes;                 // object id -> class
    std::map<std::string, int> combo_active;                    // combo id -> "active" as written
    std::set<std::string> scales_with_digits;                   // scale ids with "digits" written
    // A list and not a map, so two entries with the same label id would both be kept and checked.
    std::vector<std::pair<std::string, std::string>> mnemonics; // label id -> target text
    struct Signal {
        std::string owner, name, handler, object, swapped;
    };
    // Only signals written with an "object" attribute are kept; "swapped" stays empty when the
    // attribute is absent.
    std::vector<Signal> object_signals;
};

// Parsing state for one XML text. The facts are borrowed from the LoadedDocument and gather over
// all its texts, while the stacks start empty for each text.
struct Collector {
    DocumentFacts* facts;
    // Stack of open elements; its top tells on_text whether the characters belong directly to a
    // <property>.
    std::vector<std::string> elements;
    std::vector<std::string> objects; // ids of the enclosing <object>s
    std::string property;             // name of the <property> being read
    std::string text;
};

// GMarkup passes names and values as parallel arrays ended by a null name, so one index serves
// both. The returned string belongs to the parser and must be copied if it is to outlast the
// callback.
const char* attribute(const char** names, const char** values, const char* wanted) {
    for (int i = 0; names[i] != nullptr; ++i)
        if (std::strcmp(names[i], wanted) == 0)
            return values[i];
    return nullptr;
}

void on_start(GMarkupParseContext*, const char* element, const char** names, const char** values,
              gpointer data, GError**) {
    auto* c = static_cast<Collector*>(data);
    c->elements.push_back(element);
    if (std::strcmp(element, "object") == 0) {
        const char* id = attribute(names, values, "id");
        const char* cls = attribute(names, values, "class");
        // An object without an id is pushed as an empty string, so that the pop in on_end stays
        // paired with this push.
        c->objects.push_back(id ? id : "");
        if (id && cls)
            c->facts->classes[id] = cls;
    } else if (std::strcmp(element, "property") == 0) {
        const char* name = attribute(names, values, "name");
        c->property = name ? name : "";
        // The parser may deliver one value in several pieces, so on_text appends; without this
        // clearing, a value would begin with the text of the property before it.
        c->text.clear();
    } else if (std::strcmp(element, "signal") == 0) {
        const char* object = attribute(names, values, "object");
        if (object != nullptr && !c->objects.empty()) {
            const char* name = attribute(names, values, "name");
            const char* handler = attribute(names, values, "handler");
            const char* swapped = attribute(names, values, "swapped");
            // A <signal> sits inside the object that emits it, so the top of the stack is the
            // emitter, and "object" is the one handed to the handler.
            c->facts->object_signals.push_back({c->objects.back(), name ? name : "",
                                                handler ? handler : "", object,
                                                swapped ? swapped : ""});
        }
    }
}

void on_text(GMarkupParseContext*, const char* text, gsize len, gpointer data, GError**) {
    auto* c = static_cast<Collector*>(data);
    // Text under any other element, such as the line breaks between tags, is dropped.
    if (!c->elements.empty() && c->elements.back() == "property")
        c->text.append(text, len);
}

// Judges a property at its closing tag, because only then is its text complete and its object
// still on the stack.
void on_end(GMarkupParseContext*, const char* element, gpointer data, GError**) {
    auto* c = static_cast<Collector*>(data);
    if (std::strcmp(element, "object") == 0) {
        // Needs no check for an empty stack: on_start pushes for every <object>, and GMarkup
        // reports a mismatched closing tag as an error before it would call this.
        c->objects.pop_back();
    } else if (std::strcmp(element, "property") == 0 && !c->objects.empty()) {
        const std::string& owner = c->objects.back();
        const std::string& cls = c->facts->classes[owner];
        // Properties can be translated and their names use "-" or "_".
        std::string name = c->property;
        // Brings both spellings to one form: "mnemonic-widget" and "mnemonic_widget" both end as
        // "mnemonic_widget".
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        // rfind with position 0 is a prefix test, so GtkComboBoxText counts as well as
        // GtkComboBox. The number is kept as written, "2" giving 2, for comparison with the live
        // widget.
        if (name == "active" && cls.rfind("GtkComboBox", 0) == 0)
            c->facts->combo_active[owner] = std::atoi(c->text.c_str());
        else if (name == "digits" && (cls == "GtkHScale" || cls == "GtkVScale"))
            c->facts->scales_with_digits.insert(owner);
        else if (name == "mnemonic_widget")
            c->facts->mnemonics.emplace_back(owner, c->text);
    }
    c->elements.pop_back();
}

// One document with everything known about it. The builder stays null until the XML has parsed and
// its recorded references have been found.
struct LoadedDocument {
    std::string name;
    std::vector<std::string> xml; // the document and the parts built later into its builder
    DocumentFacts facts;
    GtkBuilder* builder = nullptr;
};

// Lives outside the fixture, so that all tests share one load. A document enters only after it has
// been parsed, checked and built.
std::vector<std::unique_ptr<LoadedDocument>> g_documents;

class DocumentsTest : public ::testing::Test {
  protected:
    // Loads the documents once, and returns at once if they are already there, as when the suite
    // is repeated in one process. A failed ASSERT leaves this function, so the documents after it
    // are not loaded either.
    static void SetUpTestSuite() {
        if (!g_documents.empty())
            return;
        const UiDocuments texts = embedded_documents();
        // Must keep the order of kDocuments, since name and text are paired by index.
        const char* const sources[] = {texts.main, texts.system, texts.settings};
        for (int i = 0; i < 3; ++i) {
            const char* name = kDocuments[i];
            auto doc = std::make_unique<LoadedDocument>();
            doc->name = name;
            ASSERT_NE(sources[i], nullptr) << name;
            doc->xml.push_back(sources[i]);
            // A part goes into its slot in the main or the preferences document; one without a
            // slot is the system document's.
            for (const char* const* piece = piece_names(); *piece != nullptr; ++piece) {
                // For a part called "logs" the text sought is id="slot-logs" with both quotes; the
                // closing one keeps a longer id with the same beginning from matching.
                const std::string slot = std::string("id=\"slot-") + *piece + "\"";
                const char* home = std::strstr(texts.main, slot.c_str()) != nullptr ? texts.main
                                   : std::strstr(texts.settings, slot.c_str()) != nullptr
                                       ? texts.settings
                                       : texts.system;
                // Compares pointers, not text: home is always one of the three pointers held in
                // texts, so equality means the part belongs to the document of this round.
                if (home != sources[i])
                    continue;
                const std::string text = piece_text(*piece);
                ASSERT_FALSE(text.empty()) << *piece;
                doc->xml.push_back(text);
            }
            // Shared by parsing and building. GLib wants it null at each call, which holds because
            // the first failure leaves the function through an ASSERT.
            GError* error = nullptr;

            for (const std::string& xml : doc->xml) {
                // A fresh collector for each text, but the same facts, so ids from the document
                // and from its parts end up in one table.
                Collector collector{&doc->facts, {}, {}, {}, {}};
                // The positions matter: start, end, text, then the unused passthrough and error
                // callbacks.
                GMarkupParser parser = {on_start, on_end, on_text, nullptr, nullptr};
                GMarkupParseContext* ctx = g_markup_parse_context_new(
                    &parser, G_MARKUP_TREAT_CDATA_AS_TEXT, &collector, nullptr);
                // The second call reports a text that stops inside an open element. It is skipped
                // when the first has failed, so the error is not set twice.
                const gboolean parsed =
                    g_markup_parse_context_parse(ctx, xml.data(), xml.size(), &error) &&
                    g_markup_parse_context_end_parse(ctx, &error);
                // Freed before the assertion, which would otherwise leave the function with the
                // context still allocated.
                g_markup_parse_context_free(ctx);
                ASSERT_TRUE(parsed) << name << ": " << (error ? error->message : "");
            }

            // GtkBuilder only warns about a reference to a missing object, and warnings end
            // this program; name the slip and leave that document out instead.
            bool resolved = true;
            // Looks in the facts of the whole document, so a caption in a part may name an object
            // of the main text, and the other way round. It runs after every text has been read
            // for that reason.
            auto check = [&](const std::string& target, const std::string& what) {
                if (doc->facts.classes.count(target) == 0) {
                    ADD_FAILURE() << name << ": " << what << " names no object \"" << target
                                  << "\"";
                    resolved = false;
                }
            };
            for (const auto& [label, target] : doc->facts.mnemonics)
                check(target, "caption \"" + label + "\"");
            for (const auto& sig : doc->facts.object_signals)
                check(sig.object, "signal \"" + sig.name + "\" of \"" + sig.owner + "\"");
            // The document is then missing from g_documents, so the size check in
            // AllThreeAreEmbedded fails too.
            if (!resolved)
                continue;

            doc->builder = gtk_builder_new();
            // Every text goes into the same builder, the document first and its parts after it, so
            // a part can refer to objects that already exist.
            for (const std::string& xml : doc->xml)
                ASSERT_TRUE(gtk_builder_add_from_string(doc->builder, xml.c_str(), -1, &error))
                    << name << ": " << (error ? error->message : "");
            g_documents.push_back(std::move(doc));
        }
    }

    // Calls fn with each object of the builder and its id, or an empty string where there is none.
    // An ASSERT inside a lambda passed here ends only that one call, and the walk goes on.
    template <typename Fn> static void for_each_object(const LoadedDocument& doc, Fn fn) {
        GSList* objects = gtk_builder_get_objects(doc.builder);
        for (GSList* l = objects; l != nullptr; l = l->next) {
            GObject* object = G_OBJECT(l->data);
            const char* id =
                GTK_IS_BUILDABLE(object) ? gtk_buildable_get_name(GTK_BUILDABLE(object)) : nullptr;
            fn(object, id ? id : "");
        }
        // Frees the list alone; the objects still belong to the builder.
        g_slist_free(objects);
    }
};

// The first character decides, and the test for an empty id must come first. Page ids in
// kSystemPages pass as well, so callers sort those out themselves.
bool is_option_id(const std::string& id) {
    return !id.empty() && (id[0] == '-' || id[0] == '.');
}

// The GTK type tests include derived classes: check and radio buttons pass as toggle buttons, and
// a spin button is an entry too.
bool bindable(GObject* object) {
    return GTK_IS_TOGGLE_BUTTON(object) || GTK_IS_COMBO_BOX(object) || GTK_IS_SPIN_BUTTON(object) ||
           GTK_IS_SCALE(object) || GTK_IS_ENTRY(object);
}

TEST_F(DocumentsTest, AllThreeAreEmbedded) {
    ASSERT_EQ(g_documents.size(), 3u);
    for (const auto& doc : g_documents)
        EXPECT_FALSE(doc->facts.classes.empty()) << doc->name;
}

// Every part built later is one the program knows, and each main-window part has its slot.
TEST_F(DocumentsTest, EveryLaterPartIsKnownAndHasItsPlace) {
    std::set<std::string> known;
    for (const char* const* piece = piece_names(); *piece != nullptr; ++piece)
        known.insert(*piece);
    g_auto(GStrv) files = g_resources_enumerate_children("/org/rovena/ui/pieces/",
                                                         G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    ASSERT_NE(files, nullptr);
    std::set<std::string> embedded;
    // Cuts the three characters of the extension, so "logs.ui" becomes "logs". This relies on each
    // file in the folder ending in ".ui".
    for (gchar** file = files; *file != nullptr; ++file)
        embedded.insert(std::string(*file).substr(0, std::strlen(*file) - std::strlen(".ui")));
    // Equality of the sets catches both directions: a listed part without a file, and a file that
    // is not listed.
    EXPECT_EQ(known, embedded);
    // The main window's sections and logs tab and the preferences' choosers have a slot; no
    // system part.
    const std::set<std::string> choosers = {"datfolder", "coversfolder"};
    // The count is 0 or 1 and is compared with the wanted number. "datfolder" must give 0 in the
    // main document and 1 in the preferences; a part of neither kind must give 0 in both.
    for (const std::string& piece : known) {
        const bool section =
            piece.rfind("settings-", 0) == 0 || piece.rfind("systems-", 0) == 0 || piece == "logs";
        EXPECT_EQ(g_documents[0]->facts.classes.count("slot-" + piece), section ? 1u : 0u) << piece;
        EXPECT_EQ(g_documents[2]->facts.classes.count("slot-" + piece), choosers.count(piece))
            << piece;
    }
}

TEST_F(DocumentsTest, EveryOptionIdIsOnAWidgetTheBindingTakes) {
    for (const auto& doc : g_documents) {
        for_each_object(*doc, [&](GObject* object, const std::string& id) {
            if (!is_option_id(id))
                return;
            // Page ids begin with "-" like options, so they must be handled before the bindable
            // check, which a vertical box would fail.
            if (doc->name == "system" && kSystemPages.count(id)) {
                EXPECT_TRUE(GTK_IS_VBOX(object)) << "page " << id << " is no vertical box";
                EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(object)), nullptr)
                    << "page " << id << " must be a top-level object";
                return;
            }
            EXPECT_TRUE(bindable(object))
                << doc->name << ": \"" << id << "\" is a " << G_OBJECT_TYPE_NAME(object)
                << ", which the binding skips";
            EXPECT_EQ(id.find_first_of(" \t\r\n"), std::string::npos)
                << doc->name << ": blank in \"" << id << "\"";
            if (id[0] == '.') {
                // Per-system ids are refilled from the main window only, and never as entries.
                EXPECT_EQ(doc->name, "main") << "\"" << id << "\" outside the main document";
                // The second condition is needed because GTK_IS_ENTRY is also true for a spin
                // button, which is allowed here.
                EXPECT_FALSE(GTK_IS_ENTRY(object) && !GTK_IS_SPIN_BUTTON(object))
                    << "per-system entry \"" << id << "\"";
            }
        });
    }
}

TEST_F(DocumentsTest, EveryOptionIdNamesAnOptionOfTheEmulator) {
    // The stand-in's configuration holds every option the widgets offer, written
    // independently of the documents, so a misspelt id shows up as a missing line.
    g_autofree gchar* text = nullptr;
    ASSERT_TRUE(
        g_file_get_contents(STANDIN_DIR "/mednafen-09x.cfg.fixture", &text, nullptr, nullptr));
    std::set<std::string> names;
    g_auto(GStrv) lines = g_strsplit(text, "\n", -1);
    for (gchar** line = lines; *line != nullptr; ++line) {
        // Empty lines and lines starting with ";" hold no option.
        if (**line == '\0' || **line == ';')
            continue;
        const char* blank = std::strchr(*line, ' ');
        // The name runs up to the first blank: "sound.volume 77" gives the 12 characters
        // "sound.volume". A line without a blank is taken whole.
        names.emplace(*line, blank ? static_cast<size_t>(blank - *line) : std::strlen(*line));
    }
    for (const auto& doc : g_documents) {
        for_each_object(*doc, [&](GObject* object, const std::string& id) {
            // Ids starting with "." are not looked up here, and the page containers drop out
            // because they are not bindable.
            if (id.empty() || id[0] != '-' || !bindable(object))
                return;
            // The leading "-" is not part of the option's name, so "-sound.volume" is looked up as
            // "sound.volume".
            EXPECT_TRUE(names.count(id.substr(1)))
                << doc->name << ": \"" << id << "\" is no option of the configuration";
        });
    }
}

TEST_F(DocumentsTest, EveryOptionWidgetHasATooltip) {
    for (const auto& doc : g_documents) {
        for_each_object(*doc, [&](GObject* object, const std::string& id) {
            if (!is_option_id(id) || !bindable(object))
                return;
            // The call returns a new string, or null when no tooltip is set; g_autofree releases
            // it on leaving the lambda.
            g_autofree gchar* tip = gtk_widget_get_tooltip_text(GTK_WIDGET(object));
            EXPECT_TRUE(tip != nullptr && *tip != '\0')
                << doc->name << ": \"" << id << "\" has no tooltip";
        });
    }
}

TEST_F(DocumentsTest, EverySystemPageExists) {
    for (const auto& doc : g_documents) {
        if (doc->name != "system")
            continue;
        for (const std::string& page : kSystemPages)
            EXPECT_NE(gtk_builder_get_object(doc->builder, page.c_str()), nullptr) << page;
    }
}

// On the system pages spins take digits only, path entries are read-only with a chooser beside
// them, and every caption before a widget names that widget for assistive technologies.
TEST_F(DocumentsTest, SystemPageWidgetsAreComplete) {
    for (const auto& doc : g_documents) {
        if (doc->name != "system")
            continue;
        for_each_object(*doc, [&](GObject* object, const std::string& id) {
            if (id.empty() || id[0] != '-' || kSystemPages.count(id) || !bindable(object))
                return;
            GtkWidget* w = GTK_WIDGET(object);
            GtkWidget* page = w;
            // Climbs to the topmost ancestor. Pages are top-level objects without a parent, so for
            // a widget on a page the climb ends at that page.
            while (gtk_widget_get_parent(page) != nullptr)
                page = gtk_widget_get_parent(page);
            const char* page_id = gtk_buildable_get_name(GTK_BUILDABLE(page));
            if (page_id == nullptr || !kSystemPages.count(page_id))
                return; // input boxes and the input dialog have rules of their own
            SCOPED_TRACE(std::string(page_id) + ": " + id);
            if (GTK_IS_SPIN_BUTTON(w)) {
                EXPECT_TRUE(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(w))) << "not numeric";
            }
            if (GTK_IS_TOGGLE_BUTTON(w))
                return; // its own label is its caption
            // GTK keeps this list from the labels whose mnemonic widget is w. An empty list is
            // null, which g_list_free accepts; only the list is freed, not the labels.
            GList* labels = gtk_widget_list_mnemonic_labels(w);
            EXPECT_NE(labels, nullptr) << "no caption names this widget";
            g_list_free(labels);
        });
    }
}

TEST_F(DocumentsTest, SpinsAndScalesOwnAnAdjustmentWithReachableUpperBound) {
    for (const auto& doc : g_documents) {
        // Keyed by the adjustment's address, so two widgets meet in one entry only when they share
        // the very same object. The map is new for each document.
        std::map<GtkAdjustment*, std::string> owners;
        for_each_object(*doc, [&](GObject* object, const std::string& id) {
            GtkAdjustment* adj = nullptr;
            if (GTK_IS_SPIN_BUTTON(object))
                adj = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(object));
            else if (GTK_IS_SCALE(object))
                adj = gtk_range_get_adjustment(GTK_RANGE(object));
            else
                return;
            ASSERT_NE(adj, nullptr) << id;
            // emplace leaves an existing entry alone, so on a clash the entry still names the
            // first owner, and the message can give both ids.
            auto [it, fresh] = owners.emplace(adj, id);
            EXPECT_TRUE(fresh) << doc->name << ": \"" << id << "\" shares its adjustment with \""
                               << it->second << "\"";
            // GTK limits the value to upper minus page size: with an upper bound of 100 and a page
            // size of 10, the widget would stop at 90.
            EXPECT_EQ(gtk_adjustment_get_page_size(adj), 0.0)
                << doc->name << ": \"" << id << "\" cannot reach its upper bound";
            EXPECT_LT(gtk_adjustment_get_lower(adj), gtk_adjustment_get_upper(adj))
                << doc->name << ": \"" << id << "\" has no range (adjustment missing?)";
        });
    }
}

TEST_F(DocumentsTest, ScalesSayTheirDigits) {
    // A scale left at GTK's default draws one decimal, so digits are always written.
    for (const auto& doc : g_documents) {
        for (const auto& [id, cls] : doc->facts.classes) {
            // Read from the recorded XML, because a live scale gives the same answer for a default
            // as for a written value.
            if (cls == "GtkHScale" || cls == "GtkVScale") {
                EXPECT_TRUE(doc->facts.scales_with_digits.count(id))
                    << doc->name << ": scale \"" << id << "\" without digits";
            }
        }
    }
}

TEST_F(DocumentsTest, InitialComboRowsExistAndCombosShowText) {
    for (const auto& doc : g_documents) {
        for (const auto& [id, active] : doc->facts.combo_active) {
            SCOPED_TRACE(doc->name + ": " + id);
            GObject* object = gtk_builder_get_object(doc->builder, id.c_str());
            // Outside a lambda, so a failure here ends the whole test and not just this combo.
            ASSERT_TRUE(GTK_IS_COMBO_BOX(object));
            GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(object));
            ASSERT_NE(model, nullptr) << "active row without a model";
            // Rows count from 0: with three rows, 2 is the last one accepted and 3 fails. A
            // written -1, meaning no selection, passes.
            EXPECT_LT(active, gtk_tree_model_iter_n_children(model, nullptr))
                << "active row " << active << " is past the model's end";
            EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(object)), active)
                << "the model must come before \"active\"";
        }
        // Covers the combos without a written active row too; those with no model are passed over.
        for_each_object(*doc, [&](GObject* object, const std::string& id) {
            if (!GTK_IS_COMBO_BOX(object) ||
                gtk_combo_box_get_model(GTK_COMBO_BOX(object)) == nullptr)
                return;
            // The list is the caller's to free, the renderers stay with the combo.
            GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(object));
            EXPECT_NE(cells, nullptr)
                << doc->name << ": combo \"" << id << "\" has no cell renderer";
            g_list_free(cells);
        });
    }
}

TEST_F(DocumentsTest, CaptionsNameAWidget) {
    for (const auto& doc : g_documents) {
        for (const auto& [label_id, target] : doc->facts.mnemonics) {
            SCOPED_TRACE(doc->name + ": label \"" + label_id + "\" -> \"" + target + "\"");
            GObject* label = gtk_builder_get_object(doc->builder, label_id.c_str());
            GObject* widget = gtk_builder_get_object(doc->builder, target.c_str());
            ASSERT_NE(widget, nullptr) << "no such object";
            EXPECT_TRUE(GTK_IS_WIDGET(widget));
            EXPECT_FALSE(GTK_IS_LABEL(widget)) << "a caption naming a caption";
            ASSERT_TRUE(GTK_IS_LABEL(label));
            // Compares the live pointers, which shows that the builder really tied this label to
            // that widget.
            EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), GTK_WIDGET(widget));
        }
    }
}

TEST_F(DocumentsTest, SignalsWithAnObjectAreNotSwapped) {
    for (const auto& doc : g_documents) {
        for (const auto& s : doc->facts.object_signals) {
            SCOPED_TRACE(doc->name + ": " + s.owner + " \"" + s.name + "\" -> " + s.handler);
            EXPECT_NE(gtk_builder_get_object(doc->builder, s.object.c_str()), nullptr)
                << "unknown object \"" << s.object << "\"";
            // GtkBuilder swaps a signal with an object unless told otherwise; the handlers
            // take the emitter first.
            EXPECT_TRUE(s.swapped == "no" || s.swapped == "False" || s.swapped == "false")
                << "swapped=\"" << s.swapped << "\"";
        }
    }
}

} // namespace
