// What was played: for each game its last start, its number of plays, the time it ran and
// whether it is a favourite, kept in a key file that several running front-ends share.
#pragma once

#include <glib.h>

#include <cstddef>
#include <string>
#include <vector>

// How many games the file keeps: the ones started longest ago go first, favourites never.
inline constexpr size_t kHistoryMaxGames = 5000;
// A longer file is not read at all: it cannot be one of ours.
inline constexpr gsize kHistoryMaxFileBytes = 4 * 1024 * 1024;
// The format this program writes; a file of a later one is dropped, not misread.
inline constexpr int kHistoryVersion = 1;
// How many games the "recent" view lists.
inline constexpr size_t kRecentGames = 50;

struct GameHistory {
    std::string key;  // history_key()
    std::string path; // the game's absolute path when it was last started or marked
    // Unix time in microseconds: several games started within one second keep their order.
    gint64 last_start = 0; // 0 when never started
    gint64 plays = 0;
    gint64 play_seconds = 0;
    bool favourite = false;
    gint64 favourite_since = 0; // microseconds; the favourites view lists the newest first
};

// One change of this run that is not yet in the file; a save applies them to what the file
// holds then, so that plays recorded by another front-end meanwhile are kept.
struct HistoryChange {
    enum class Kind { start, play_time, favourite };
    Kind kind = Kind::start;
    std::string key;
    std::string path;
    gint64 time = 0;    // start: when; favourite: when marked (Unix µs)
    gint64 seconds = 0; // play_time: how long it ran
    bool favourite = false;
    // start and favourite: keys the game was kept under before (its database entry, its path);
    // what they hold joins `key`.
    std::vector<std::string> old_keys;
};

struct HistoryStore {
    std::vector<GameHistory> games; // what the file held at the last load or save, changes applied
    std::vector<HistoryChange> pending;
};

// The key a game's history is kept under: its identified content's SHA-1 (lower-case hex),
// which stays with a renamed or moved file, else its absolute path.
std::string history_key(const char* content_sha1, const char* absolute_path);
// The key earlier versions kept an identified game under: the database entry it matched (the
// DAT's system name and the game's name). Still read, and joined into the SHA-1 key.
std::string history_game_key(const std::string& dat_system, const std::string& game_name);

// The games of a history file's text. A text that is not one of ours (not a key file, too
// long, of a later version) gives no games and *problem says why, for the log.
std::vector<GameHistory> parse_history(const char* text, gsize length, std::string* problem);
// The file's text for `games`.
std::string format_history(const std::vector<GameHistory>& games);

// Changes recorded now, shown at once and written by the next save. A start or a mark joins
// into `key` what `old_keys` hold (HistoryChange::old_keys); a start under a key that is not a
// path also joins the plays kept under its path.
void history_record_start(HistoryStore* store, const std::string& key, const std::string& path,
                          gint64 now, const std::vector<std::string>& old_keys = {});
void history_record_play_time(HistoryStore* store, const std::string& key, gint64 seconds);
void history_set_favourite(HistoryStore* store, const std::string& key, const std::string& path,
                           bool favourite, gint64 now,
                           const std::vector<std::string>& old_keys = {});

// Applies `changes` to `games` and bounds the result; the store's own view and the save both
// use it.
void apply_history_changes(std::vector<GameHistory>* games,
                           const std::vector<HistoryChange>& changes);

const GameHistory* history_find(const HistoryStore& store, const std::string& key);
// The last `limit` games started, the newest first.
std::vector<GameHistory> history_recent(const HistoryStore& store, size_t limit = kRecentGames);
// The favourites, the most recently marked first.
std::vector<GameHistory> history_favourites(const HistoryStore& store);

// Reads the file at `path` into a new store; a missing file is an empty history, and one that
// cannot be used is dropped with a line on standard error.
HistoryStore load_history(const char* path);
// Writes the pending changes: under a lock shared with other front-ends it reads the file
// again, applies them, and replaces it atomically with mode 0600. The store then holds the
// result and no pending changes; on failure they stay pending and `error` says why.
bool save_history(HistoryStore* store, const char* path, GError** error);

// "меньше минуты", "N мин" or "N ч M мин".
std::string play_time_text(gint64 seconds);
