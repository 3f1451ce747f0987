/*
 * Presents a sorted vector of rows to GTK as a flat list through the GtkTreeModel interface. A
 * position as the view counts it goes through the direction first and then the optional subset to
 * reach a row, and the way back mirrors that. Iterators hold just a position and a stamp, so
 * resetting the rows, direction, subset or shown count makes older ones stale together. The shown
 * count limits what the interface functions admit to; it may lag behind the list while rows are
 * being announced, or exceed it while a view holds blank rows. After a change, game_model_restart
 * or game_model_keep_shown sets that count, and game_model_show_more then brings it level with the
 * list.
 */
#include "library/game_model.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct ModelData {
    GameRows all;
    // Indices of the rows of the subset, in increasing order; unused without a filter.
    std::vector<guint32> subset;
    std::function<bool(const GameRow&)> keep;
    bool reversed = false;
    // Positions 0 to shown - 1 exist as far as a view is concerned. It can be larger than listed()
    // after game_model_keep_shown.
    gint shown = 0;
    // Changed whenever rows are replaced, reversed or filtered: older iterators are not valid.
    gint stamp = 1;

    gint listed() const { return static_cast<gint>(keep ? subset.size() : all.rows.size()); }
    // Index in `all` of the row at a position of the list as shown, below listed().
    guint32 index_at(gint position) const {
        // With 5 rows listed and reversed, position 1 is place 5 - 1 - 1 = 3 in A to Z order; for
        // the subset {2, 4, 7, 8, 9} that is row 8.
        gint at = reversed ? listed() - 1 - position : position;
        return keep ? subset[at] : static_cast<guint32>(at);
    }
    // Position of the row of index `row` as shown, or -1 when not in the subset.
    gint position_of(guint32 row) const {
        gint at = static_cast<gint>(row);
        if (keep) {
            // The binary search relies on the increasing order in which game_model_set_filter
            // fills the subset.
            auto found = std::lower_bound(subset.begin(), subset.end(), row);
            if (found == subset.end() || *found != row)
                return -1;
            at = static_cast<gint>(found - subset.begin());
        }
        // The mirror is its own inverse: place 3 of 5 goes back to position 1.
        return reversed ? listed() - 1 - at : at;
    }
    // Wraps to 1 and so skips 0, the stamp that marks an iterator as invalid.
    void changed() { stamp = stamp == G_MAXINT ? 1 : stamp + 1; }
};

} // namespace

struct GameModel {
    GObject parent;
    // Owned by the object: made in game_model_init and deleted in game_model_finalize, because
    // GObject allocates this struct without running C++ constructors.
    ModelData* data;
};

struct GameModelClass {
    GObjectClass parent_class;
};

namespace {

void game_model_tree_model_init(GtkTreeModelIface* iface);

} // namespace

G_DEFINE_TYPE_WITH_CODE(GameModel, game_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, game_model_tree_model_init))

namespace {

ModelData* data_of(GtkTreeModel* model) {
    return ROVENA_GAME_MODEL(model)->data;
}

GtkTreeModelFlags get_flags(GtkTreeModel*) {
    return GTK_TREE_MODEL_LIST_ONLY;
}

gint get_n_columns(GtkTreeModel*) {
    return kGameColumns;
}

GType get_column_type(GtkTreeModel*, gint column) {
    return column >= 0 && column < kGameColumns ? G_TYPE_STRING : G_TYPE_INVALID;
}

// The bound is the shown count, not listed(), so blank rows still get valid iterators and rows not
// yet announced get none.
bool set_iter(ModelData* data, GtkTreeIter* iter, gint position) {
    if (position < 0 || position >= data->shown) {
        iter->stamp = 0;
        return false;
    }
    iter->stamp = data->stamp;
    iter->user_data = GINT_TO_POINTER(position);
    iter->user_data2 = nullptr;
    iter->user_data3 = nullptr;
    return true;
}

// The position of a valid iterator of this model, or -1.
gint position_of_iter(ModelData* data, GtkTreeIter* iter) {
    if (iter == nullptr || iter->stamp != data->stamp)
        return -1;
    gint position = GPOINTER_TO_INT(iter->user_data);
    // Removing blank rows lowers the count without a new stamp, so an iterator with the right
    // stamp may still lie past the end.
    return position < data->shown ? position : -1;
}

gboolean get_iter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) {
    if (gtk_tree_path_get_depth(path) != 1)
        return (iter->stamp = 0, FALSE);
    return set_iter(data_of(model), iter, gtk_tree_path_get_indices(path)[0]);
}

GtkTreePath* get_path(GtkTreeModel* model, GtkTreeIter* iter) {
    gint position = position_of_iter(data_of(model), iter);
    g_return_val_if_fail(position >= 0, nullptr);
    return gtk_tree_path_new_from_indices(position, -1);
}

void get_value(GtkTreeModel* model, GtkTreeIter* iter, gint column, GValue* value) {
    ModelData* data = data_of(model);
    // Initialised before any check, so the caller gets a string value (holding null) for a blank
    // row too.
    g_value_init(value, G_TYPE_STRING);
    gint position = position_of_iter(data, iter);
    g_return_if_fail(position >= 0);
    if (position >= data->listed())
        return; // a blank row the view still holds of an earlier list
    const GameRow& row = data->all.rows[data->index_at(position)];
    switch (column) {
    case kGameColumnName: {
        // The name is followed by the separator, not by a terminator, so showing it unchanged
        // still takes a copy cut at name_length. The value takes ownership of either string.
        gchar* shown = game_display_name(row.entry, row.name_length);
        g_value_take_string(value,
                            shown != nullptr ? shown : g_strndup(row.entry, row.name_length));
        break;
    }
    case kGameColumnPath:
        // The 1 skips the separator: for a name of 5 bytes the path starts at offset 6.
        g_value_set_string(value, row.entry + row.name_length + 1);
        break;
    default:
        break;
    }
}

gboolean iter_next(GtkTreeModel* model, GtkTreeIter* iter) {
    ModelData* data = data_of(model);
    gint position = position_of_iter(data, iter);
    return position >= 0 && set_iter(data, iter, position + 1);
}

gboolean iter_children(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
    if (parent != nullptr)
        return (iter->stamp = 0, FALSE);
    return set_iter(data_of(model), iter, 0);
}

gboolean iter_has_child(GtkTreeModel*, GtkTreeIter*) {
    return FALSE;
}

gint iter_n_children(GtkTreeModel* model, GtkTreeIter* iter) {
    // A null iterator asks for the top level, the one level that has rows.
    return iter == nullptr ? data_of(model)->shown : 0;
}

gboolean iter_nth_child(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
    if (parent != nullptr)
        return (iter->stamp = 0, FALSE);
    return set_iter(data_of(model), iter, n);
}

gboolean iter_parent(GtkTreeModel*, GtkTreeIter* iter, GtkTreeIter*) {
    iter->stamp = 0;
    return FALSE;
}

void game_model_tree_model_init(GtkTreeModelIface* iface) {
    iface->get_flags = get_flags;
    iface->get_n_columns = get_n_columns;
    iface->get_column_type = get_column_type;
    iface->get_iter = get_iter;
    iface->get_path = get_path;
    iface->get_value = get_value;
    iface->iter_next = iter_next;
    iface->iter_children = iter_children;
    iface->iter_has_child = iter_has_child;
    iface->iter_n_children = iter_n_children;
    iface->iter_nth_child = iter_nth_child;
    iface->iter_parent = iter_parent;
}

void game_model_finalize(GObject* object) {
    delete ROVENA_GAME_MODEL(object)->data;
    G_OBJECT_CLASS(game_model_parent_class)->finalize(object);
}

} // namespace

static void game_model_class_init(GameModelClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = game_model_finalize;
}

static void game_model_init(GameModel* model) {
    model->data = new ModelData;
}

GameModel* game_model_new() {
    return ROVENA_GAME_MODEL(g_object_new(ROVENA_TYPE_GAME_MODEL, nullptr));
}

GameRows game_model_replace(GameModel* model, GameRows&& rows) {
    ModelData* data = model->data;
    GameRows old = std::move(data->all);
    data->all = std::move(rows);
    // The indices refer to the old rows, so the subset and its filter cannot outlive them.
    data->subset.clear();
    data->keep = nullptr;
    data->reversed = false;
    data->shown = 0;
    data->changed();
    return old;
}

std::vector<GameRow>& game_model_rows(GameModel* model) {
    return model->data->all.rows;
}

void game_model_set_reversed(GameModel* model, bool reversed) {
    // The subset stays in increasing order whatever the direction; index_at does the mirroring, so
    // reversing moves no rows.
    model->data->reversed = reversed;
    model->data->shown = 0;
    model->data->changed();
}

bool game_model_reversed(GameModel* model) {
    return model->data->reversed;
}

void game_model_set_filter(GameModel* model, std::function<bool(const GameRow&)> keep) {
    ModelData* data = model->data;
    data->keep = std::move(keep);
    data->subset.clear();
    // The filter runs once per row here and its answers are stored; later changes to a row's
    // fields have no effect on the subset until this is called again.
    if (data->keep) {
        const std::vector<GameRow>& rows = data->all.rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (data->keep(rows[i]))
                data->subset.push_back(static_cast<guint32>(i));
        data->subset.shrink_to_fit();
    }
    data->shown = 0;
    data->changed();
}

gint game_model_listed(GameModel* model) {
    return model->data->listed();
}

gint game_model_shown(GameModel* model) {
    return model->data->shown;
}

void game_model_restart(GameModel* model, gint limit) {
    // Emits no signal, so it suits a model no view is attached to. A limit of 500 for 120 listed
    // rows gives 120, a negative one gives 0.
    model->data->shown = std::clamp(limit, 0, model->data->listed());
    model->data->changed();
}

bool game_model_show_more(GameModel* model, gint64 deadline) {
    ModelData* data = model->data;
    gint listed = data->listed();
    if (data->shown > listed) {
        // Blank rows go from the end, so no other row moves; the view takes a few microseconds
        // for each.
        constexpr gint kBlankRowsBetweenClockReads = 32;
        GtkTreePath* path = gtk_tree_path_new();
        gint rows_left = kBlankRowsBetweenClockReads;
        while (data->shown > listed) {
            // The count drops before the signal, as GTK expects the row to be gone when
            // row-deleted arrives. The path is reused: one index is appended, then taken off
            // again.
            gtk_tree_path_append_index(path, --data->shown);
            gtk_tree_model_row_deleted(GTK_TREE_MODEL(model), path);
            gtk_tree_path_up(path);
            if (--rows_left == 0) {
                if (g_get_monotonic_time() >= deadline)
                    break;
                rows_left = kBlankRowsBetweenClockReads;
            }
        }
        gtk_tree_path_free(path);
        return data->shown == listed;
    }
    if (data->shown == listed)
        return true;
    GtkTreePath* path = gtk_tree_path_new_from_indices(data->shown, -1);
    // The clock is read once every few hundred rows: a row takes about a microsecond.
    constexpr gint kRowsBetweenClockReads = 256;
    gint rows_left = kRowsBetweenClockReads;
    while (data->shown < listed) {
        GtkTreeIter iter;
        // The argument is evaluated before the call, so the count already includes the new row
        // when set_iter checks the position, and GTK finds the row in place during the signal.
        set_iter(data, &iter, data->shown++);
        gtk_tree_model_row_inserted(GTK_TREE_MODEL(model), path, &iter);
        gtk_tree_path_next(path);
        // The clock is read after a batch, not before it, so a call makes progress even when the
        // deadline has passed: with 1000 rows to go it announces 256 and returns false.
        if (--rows_left == 0) {
            if (g_get_monotonic_time() >= deadline)
                break;
            rows_left = kRowsBetweenClockReads;
        }
    }
    gtk_tree_path_free(path);
    return data->shown >= listed;
}

void game_model_keep_shown(GameModel* model, gint held) {
    // Not clamped to the list, unlike in game_model_restart: a view holding 300 rows of a new list
    // of 200 has blanks at 200 to 299, which game_model_show_more then deletes.
    model->data->shown = std::max(held, 0);
    model->data->changed();
}

void game_model_forget_position(GameModel* model, gint position) {
    ModelData* data = model->data;
    if (position < 0 || position >= data->shown)
        return;
    GtkTreePath* path = gtk_tree_path_new_from_indices(position, -1);
    // Lowered while the deletion is reported, so a handler that asks for the number of rows gets
    // one fewer. It must be restored before set_iter, which would otherwise refuse the last
    // position.
    --data->shown;
    gtk_tree_model_row_deleted(GTK_TREE_MODEL(model), path);
    ++data->shown;
    GtkTreeIter iter;
    set_iter(data, &iter, position);
    gtk_tree_model_row_inserted(GTK_TREE_MODEL(model), path, &iter);
    gtk_tree_path_free(path);
}

const GameRow* game_model_row_at(GameModel* model, GtkTreeIter* iter) {
    gint position = position_of_iter(model->data, iter);
    if (position < 0 || position >= model->data->listed())
        return nullptr;
    return &model->data->all.rows[model->data->index_at(position)];
}

gint game_model_position_of(GameModel* model, guint32 row) {
    // Without a filter position_of does no lookup and would return a position for an index beyond
    // the rows.
    if (row >= model->data->all.rows.size())
        return -1;
    return model->data->position_of(row);
}

void game_model_row_changed(GameModel* model, guint32 row) {
    ModelData* data = model->data;
    if (row >= data->all.rows.size())
        return;
    gint position = data->position_of(row);
    GtkTreeIter iter;
    // A listed row that was not announced yet fails in set_iter and gets no signal; the view reads
    // its current fields once it is inserted.
    if (position < 0 || !set_iter(data, &iter, position))
        return;
    GtkTreePath* path = gtk_tree_path_new_from_indices(position, -1);
    gtk_tree_model_row_changed(GTK_TREE_MODEL(model), path, &iter);
    gtk_tree_path_free(path);
}
