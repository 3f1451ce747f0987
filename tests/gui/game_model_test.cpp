// The game list's model on its own and in the real list: the rows it shows in each direction and
// subset, the rows it tells a view of in steps, a single row's change, and a list too large for
// one step of the main loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "library/game_model.h"
#include "library/library.h"

namespace {

GameRows rows_of_paths(const std::vector<std::string>& paths) {
    GameRows rows;
    for (const std::string& path : paths)
        rows.add_path(path.c_str());
    return rows;
}

// Column 0 and 1 of every row the model shows.
std::vector<std::string> shown(GameModel* model, int column = kGameColumnName) {
    return text_column(GTK_TREE_MODEL(model), column, "-");
}

// Indices of the rows reported by a model's signal.
struct Reports {
    std::vector<int> positions;
    static void note(GtkTreeModel*, GtkTreePath* path, GtkTreeIter*, gpointer data) {
        static_cast<Reports*>(data)->positions.push_back(gtk_tree_path_get_indices(path)[0]);
    }
    static void note_deleted(GtkTreeModel*, GtkTreePath* path, gpointer data) {
        static_cast<Reports*>(data)->positions.push_back(gtk_tree_path_get_indices(path)[0]);
    }
};

// Counts the rows a model reports inserted and deleted.
struct StoreSignals {
    int inserted = 0, deleted = 0;
    GtkTreeModel* model;
    explicit StoreSignals(GtkTreeModel* m) : model(m) {
        g_signal_connect(model, "row-inserted", G_CALLBACK(on_inserted), this);
        g_signal_connect(model, "row-deleted", G_CALLBACK(on_deleted), this);
    }
    ~StoreSignals() { g_signal_handlers_disconnect_by_data(model, this); }
    static void on_inserted(GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer data) {
        ++static_cast<StoreSignals*>(data)->inserted;
    }
    static void on_deleted(GtkTreeModel*, GtkTreePath*, gpointer data) {
        ++static_cast<StoreSignals*>(data)->deleted;
    }
};

class Model : public testing::Test {
  protected:
    Model() : model_(game_model_new()) {
        game_model_replace(
            model_, rows_of_paths({"/r/a.nes", "/r/b.gb", "/s/c.nes", "/s/d.zip", "/t/e\xff.nes"}));
    }
    ~Model() override { g_object_unref(model_); }
    GameModel* model_;
};

TEST_F(Model, ShowsTheSubsetInEitherDirection) {
    auto nes_only = [](const GameRow& row) { return g_str_has_suffix(row.entry, ".nes"); };
    struct Case {
        bool reversed, filtered;
        std::vector<std::string> names;
    } cases[] = {
        {false, false, {"a.nes", "b.gb", "c.nes", "d.zip", "e\xef\xbf\xbd.nes"}},
        {true, false, {"e\xef\xbf\xbd.nes", "d.zip", "c.nes", "b.gb", "a.nes"}},
        {false, true, {"a.nes", "c.nes", "e\xef\xbf\xbd.nes"}},
        {true, true, {"e\xef\xbf\xbd.nes", "c.nes", "a.nes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reversed << c.filtered);
        game_model_set_reversed(model_, c.reversed);
        game_model_set_filter(model_,
                              c.filtered ? nes_only : std::function<bool(const GameRow&)>());
        EXPECT_EQ(game_model_listed(model_), static_cast<gint>(c.names.size()));
        // Nothing is shown until a view is to take the rows.
        EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model_), nullptr), 0);
        game_model_restart(model_, G_MAXINT);
        EXPECT_EQ(shown(model_), c.names);
        // The path keeps the file system's bytes; each row's iterator leads back to its row.
        std::vector<std::string> paths = shown(model_, kGameColumnPath);
        GtkTreeIter iter;
        ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model_), &iter, nullptr,
                                                  static_cast<gint>(c.names.size()) - 1));
        const GameRow* last = game_model_row_at(model_, &iter);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(paths.back(), last->entry + last->name_length + 1);
        GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(model_), &iter);
        EXPECT_EQ(gtk_tree_path_get_indices(path)[0], static_cast<gint>(c.names.size()) - 1);
        gtk_tree_path_free(path);
        EXPECT_FALSE(gtk_tree_model_iter_next(GTK_TREE_MODEL(model_), &iter));
        EXPECT_FALSE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model_), &iter, nullptr,
                                                   static_cast<gint>(c.names.size())));
    }
    EXPECT_EQ(shown(model_, kGameColumnPath),
              (std::vector<std::string>{"/t/e\xff.nes", "/s/c.nes", "/r/a.nes"}));
}

TEST_F(Model, TellsOfFurtherRowsAtTheEndAndOfOneChangedRow) {
    Reports inserted, changed;
    g_signal_connect(model_, "row-inserted", G_CALLBACK(Reports::note), &inserted);
    g_signal_connect(model_, "row-changed", G_CALLBACK(Reports::note), &changed);
    game_model_set_reversed(model_, true);
    game_model_restart(model_, 2);
    EXPECT_EQ(shown(model_), (std::vector<std::string>{"e\xef\xbf\xbd.nes", "d.zip"}));
    // A change of a row not told of yet is not reported.
    game_model_row_changed(model_, 0);
    EXPECT_TRUE(changed.positions.empty());
    EXPECT_TRUE(game_model_show_more(model_, G_MAXINT64));
    EXPECT_EQ(inserted.positions, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(shown(model_).back(), "a.nes");
    EXPECT_TRUE(game_model_show_more(model_, G_MAXINT64)); // nothing left
    EXPECT_EQ(inserted.positions.size(), 3u);

    // Row 0 (a.nes) is shown last, row 4 first; with a subset, at its place among the kept.
    game_model_row_changed(model_, 0);
    game_model_row_changed(model_, 4);
    game_model_row_changed(model_, 99);
    EXPECT_EQ(changed.positions, (std::vector<int>{4, 0}));
    changed.positions.clear();
    game_model_set_filter(model_, [](const GameRow& row) { return row.entry[0] != 'b'; });
    game_model_restart(model_, G_MAXINT);
    game_model_row_changed(model_, 1); // b.gb: not in the subset
    game_model_row_changed(model_, 2); // c.nes: second of a, c, d, e read backwards
    EXPECT_EQ(changed.positions, (std::vector<int>{2}));

    // Replacing the rows leaves nothing shown and the old iterators invalid.
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model_), &iter));
    GameRows old = game_model_replace(model_, rows_of_paths({"/x/only.nes"}));
    EXPECT_EQ(old.rows.size(), 5u);
    EXPECT_EQ(game_model_row_at(model_, &iter), nullptr);
    EXPECT_FALSE(game_model_reversed(model_));
    EXPECT_EQ(game_model_listed(model_), 1);
    EXPECT_EQ(game_model_shown(model_), 0);
}

TEST_F(Model, AViewKeepsItsRowsForTheNextListAndIsToldOfTheBlankOnesGoing) {
    Reports inserted, deleted;
    g_signal_connect(model_, "row-inserted", G_CALLBACK(Reports::note), &inserted);
    g_signal_connect(model_, "row-deleted", G_CALLBACK(Reports::note_deleted), &deleted);
    game_model_restart(model_, G_MAXINT);
    // The view holds five rows; the new list has two: they show in the first two places.
    game_model_replace(model_, rows_of_paths({"/x/y.nes", "/x/z.nes"}));
    game_model_keep_shown(model_, 5);
    EXPECT_EQ(game_model_listed(model_), 2);
    EXPECT_EQ(shown(model_), (std::vector<std::string>{"y.nes", "z.nes", "-", "-", "-"}));
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model_), &iter, nullptr, 3));
    EXPECT_EQ(game_model_row_at(model_, &iter), nullptr);
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model_), &iter, nullptr, 1));
    const GameRow* row = game_model_row_at(model_, &iter);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->entry + row->name_length + 1, "/x/z.nes");
    // The blank rows go from the end, none reported inserted.
    EXPECT_TRUE(game_model_show_more(model_, G_MAXINT64));
    EXPECT_EQ(deleted.positions, (std::vector<int>{4, 3, 2}));
    EXPECT_TRUE(inserted.positions.empty());
    EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model_), nullptr), 2);

    // A longer list in a view that holds fewer rows: the rest come at the end, as always.
    deleted.positions.clear();
    game_model_replace(model_, rows_of_paths({"/a", "/b", "/c", "/d"}));
    game_model_keep_shown(model_, 2);
    EXPECT_TRUE(game_model_show_more(model_, G_MAXINT64));
    EXPECT_EQ(inserted.positions, (std::vector<int>{2, 3}));
    EXPECT_EQ(shown(model_), (std::vector<std::string>{"a", "b", "c", "d"}));

    // A row forgotten is reported gone and back at its place; the count stays.
    inserted.positions.clear();
    game_model_forget_position(model_, 1);
    game_model_forget_position(model_, 4); // not held: nothing
    EXPECT_EQ(deleted.positions, (std::vector<int>{1}));
    EXPECT_EQ(inserted.positions, (std::vector<int>{1}));
    EXPECT_EQ(shown(model_), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A list larger than a view takes at once, as a library of a million files gives.
TEST(GameModelInTheList, ALargeListComesInSlicesCountedAndSelectedAtOnce) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    GuiState* gui = app.gui();
    constexpr int kRows = 60000;
    std::vector<std::string> paths;
    for (int i = 0; i < kRows; ++i) {
        char name[64];
        snprintf(name, sizeof name, "/games/%s/g%05d.nes", i % 2 ? "odd" : "even", i);
        paths.push_back(name);
    }
    show_game_rows(gui, rows_of_paths(paths));
    EXPECT_LT(game_model_shown(gui->game_store), kRows);
    EXPECT_TRUE(folder_walk_running(gui)); // the list is being filled
    EXPECT_EQ(app.status_text("sbnumber"), " Игр в списке: 60000");
    EXPECT_EQ(app.status_text("sbname"), " Выбранная игра: g00000.nes");
    EXPECT_STREQ(gui->rom_path, "/games/even/g00000.nes");

    // The direction changes while the view is still being told of rows.
    gtk_tree_view_column_clicked(gui->game_column);
    ASSERT_TRUE(wait_for_walk(gui));
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(gui->game_view));
    ASSERT_EQ(model, GTK_TREE_MODEL(gui->game_store));
    ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), kRows);
    std::vector<std::string> names = text_column(model, kGameColumnName);
    EXPECT_EQ(names.front(), "g59999.nes");
    EXPECT_EQ(names[kRows - 1 - 12345], "g12345.nes");
    EXPECT_EQ(names.back(), "g00000.nes");
    EXPECT_EQ(app.status_text("sbnumber"), " Игр в списке: 60000");
    // The chosen game stays chosen, as after any reversal.
    EXPECT_STREQ(gui->rom_path, "/games/even/g00000.nes");

    // A new list while the old one is still being shown replaces it whole.
    gtk_tree_view_column_clicked(gui->game_column);
    show_game_rows(gui, rows_of_paths({"/games/one.nes"}));
    EXPECT_FALSE(folder_walk_running(gui));
    EXPECT_EQ(text_column(model, kGameColumnPath), std::vector<std::string>{"/games/one.nes"});
    flush_events();
}

// A view that holds more rows than it lets go at once keeps them from list to list: it must
// look and behave as a view given the new list afresh.
TEST(GameModelInTheList, AViewHoldingManyRowsKeepsThemFromListToList) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    GuiState* gui = app.gui();
    struct Lowered {
        int kept = game_view_rows_let_go_at_once;
        Lowered() { game_view_rows_let_go_at_once = 10; }
        ~Lowered() { game_view_rows_let_go_at_once = kept; }
    } lowered;
    auto list_of = [](int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back("/games/g" + std::to_string(100 + i) + ".nes");
        return rows_of_paths(paths);
    };
    GtkTreeView* view = GTK_TREE_VIEW(gui->game_view);
    GtkTreeModel* model = GTK_TREE_MODEL(gui->game_store);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    GtkAdjustment* scroll = gtk_tree_view_get_vadjustment(view);
    auto cursor_row = [&] {
        GtkTreePath* path = nullptr;
        gtk_tree_view_get_cursor(view, &path, nullptr);
        int row = path != nullptr ? gtk_tree_path_get_indices(path)[0] : -1;
        gtk_tree_path_free(path);
        return row;
    };
    auto selected_row = [&] {
        GtkTreeIter iter;
        if (!gtk_tree_selection_get_selected(selection, nullptr, &iter))
            return -1;
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        int row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        return row;
    };

    show_game_rows(gui, list_of(200));
    ASSERT_TRUE(wait_for_walk(gui));
    flush_events();
    double height = gtk_adjustment_get_upper(scroll);
    ASSERT_GT(height, gtk_adjustment_get_page_size(scroll));
    GtkTreePath* path = gtk_tree_path_new_from_indices(150, -1);
    gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
    gtk_tree_path_free(path);
    flush_events();
    ASSERT_EQ(selected_row(), 150);
    ASSERT_GT(gtk_adjustment_get_value(scroll), 0.0);
    ASSERT_STREQ(gui->rom_path, "/games/g250.nes");

    // A reversal: the same rows in the other order, nothing selected, no cursor, at the top; the
    // chosen game stays chosen.
    StoreSignals signals(model);
    gtk_tree_view_column_clicked(gui->game_column);
    EXPECT_FALSE(folder_walk_running(gui));
    EXPECT_EQ(gtk_tree_view_get_model(view), model);
    EXPECT_EQ(signals.inserted, 1); // the cursor's row, forgotten
    EXPECT_EQ(signals.deleted, 1);
    std::vector<std::string> names = text_column(model, kGameColumnName);
    ASSERT_EQ(names.size(), 200u);
    EXPECT_EQ(names.front(), "g299.nes");
    EXPECT_EQ(names.back(), "g100.nes");
    EXPECT_EQ(selected_row(), -1);
    EXPECT_EQ(cursor_row(), -1);
    EXPECT_EQ(gtk_adjustment_get_value(scroll), 0.0);
    EXPECT_STREQ(gui->rom_path, "/games/g250.nes");
    EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(gui->game_column));
    flush_events();
    EXPECT_EQ(gtk_adjustment_get_upper(scroll), height);

    // A shorter list: the view's extra rows are blank and cannot be chosen until they are gone.
    show_game_rows(gui, list_of(30));
    EXPECT_EQ(app.status_text("sbnumber"), " Игр в списке: 30");
    EXPECT_EQ(selected_row(), 0);
    EXPECT_STREQ(gui->rom_path, "/games/g129.nes"); // read Z to A
    names = text_column(model, kGameColumnName, "");
    ASSERT_EQ(names.size(), 200u);
    EXPECT_EQ(names[29], "g100.nes");
    EXPECT_EQ(names[30], "");
    GtkTreeIter blank;
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &blank, nullptr, 120));
    EXPECT_EQ(game_model_row_at(gui->game_store, &blank), nullptr);
    gtk_tree_selection_select_iter(selection, &blank);
    EXPECT_EQ(selected_row(), 0);
    flush_events(); // blank rows are drawn without a warning
    ASSERT_TRUE(wait_for_walk(gui));
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 30);
    flush_events();
    EXPECT_LT(gtk_adjustment_get_upper(scroll), height);
    EXPECT_EQ(selected_row(), 0);

    // An empty list: the view lets the last few rows go at once.
    gtk_tree_view_column_clicked(gui->game_column);
    show_game_rows(gui, list_of(0));
    ASSERT_TRUE(wait_for_walk(gui));
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 0);
    EXPECT_EQ(gtk_tree_view_get_model(view), model);
    EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(gui->game_column));
    EXPECT_EQ(app.status_text("sbnumber"), " Игр в списке: 0");

    // Then a long list again, A to Z, taken whole.
    show_game_rows(gui, list_of(200));
    ASSERT_TRUE(wait_for_walk(gui));
    names = text_column(model, kGameColumnName);
    ASSERT_EQ(names.size(), 200u);
    EXPECT_EQ(names.front(), "g100.nes");
    EXPECT_EQ(selected_row(), 0);
    flush_events();
}

} // namespace
