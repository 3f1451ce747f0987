// The game list's model: a GtkTreeModel of our own over the rows of a walk, so that filling,
// reversing and dropping a list of any size costs next to nothing on the main thread.
//
// The model holds every row of the list (`GameRows`, sorted A to Z) and shows a subset of them
// (all of them unless a filter is set), in either direction. A view is told of the shown rows
// in steps: the rows it takes when the model is attached, then more with each call of
// `game_model_show_more`, reported as inserted at the end; a list of a million rows is taken
// in slices the main loop can run between.
//
// Rows, direction and subset are replaced while no view shows the model (the view would not
// follow), or while a view holding many rows keeps them (`game_model_keep_shown`): those rows
// then show the new ones in their place, and any beyond the new list are blank until the view
// is told they are gone. A single row's change is reported with `game_model_row_changed`.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "library/game_entries.h"

// Columns of the model.
enum GameColumn {
    kGameColumnName = 0, // the file name as the list shows it (readable UTF-8), text
    kGameColumnPath = 1, // the file's full path as the file system has it, text
    kGameColumns
};

struct GameModel;

GType game_model_get_type();
#define ROVENA_TYPE_GAME_MODEL (game_model_get_type())
#define ROVENA_GAME_MODEL(object)                                                                  \
    (G_TYPE_CHECK_INSTANCE_CAST((object), ROVENA_TYPE_GAME_MODEL, GameModel))

// A new, empty model (one reference).
GameModel* game_model_new();

// Replaces every row by `rows`, in their order (A to Z for the walk's), shown A to Z, with no
// subset and nothing told to a view yet; returns the rows replaced, for the caller to drop.
GameRows game_model_replace(GameModel* model, GameRows&& rows);

// The rows, in the model's own order; the index of a row is what `game_model_row_changed` and
// `game_model_row_at` use. Fields of a row may be changed in place (then report it).
std::vector<GameRow>& game_model_rows(GameModel* model);

// Shows the rows Z to A when `reversed`, else A to Z. Like a new subset, this leaves nothing
// told to a view yet.
void game_model_set_reversed(GameModel* model, bool reversed);
bool game_model_reversed(GameModel* model);

// Shows only the rows `keep` accepts, or every row for an empty function. Called again after
// the rows' fields changed, it recomputes the subset.
void game_model_set_filter(GameModel* model, std::function<bool(const GameRow&)> keep);

// Rows in the subset, told to a view or not.
gint game_model_listed(GameModel* model);
// Rows told to a view: those a view attached now takes at once are `limit` at most.
gint game_model_shown(GameModel* model);
void game_model_restart(GameModel* model, gint limit);
// Tells the view of further rows, as inserted at the end, or of blank rows it still holds, as
// deleted from the end, until it holds every row of the subset and no other, or the monotonic
// clock passes `deadline` (µs); true once it does.
bool game_model_show_more(GameModel* model, gint64 deadline);
// After the rows, direction or subset changed with a view still showing the model: the view
// holds `held` rows, which show the rows of the new list from the first on; those beyond its
// end are blank (no text, no row) until `game_model_show_more` takes them away.
void game_model_keep_shown(GameModel* model, gint held);
// Tells a view that the row it holds at `position` was replaced, as deleted and inserted
// again, so that it forgets what it kept of that row (its cursor, its selection).
void game_model_forget_position(GameModel* model, gint position);

// The row at a shown iterator, or nullptr (also for a blank row); and its index in
// `game_model_rows`.
const GameRow* game_model_row_at(GameModel* model, GtkTreeIter* iter);
// The position as shown of the row of index `row`, or -1 when the subset leaves it out.
gint game_model_position_of(GameModel* model, guint32 row);
// Tells a view that the row of index `row` changed, if it is shown.
void game_model_row_changed(GameModel* model, guint32 row);
