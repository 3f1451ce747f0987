/*
 * Keeps play counts, play times, last starts and favourite marks per game, and stores them in a
 * key file. Each recorded change is applied to the games in memory at once and also queued. Saving
 * replays the queue onto the games the file holds at that moment, so what another process saved
 * since loading is kept. Games are told apart by a text key made from a content hash, a path or a
 * system and game name; a change can carry older keys, whose entries are then folded into the
 * current one. Numbers are clamped both when read and when changed, and the list is trimmed after
 * each parse or batch.
 */
#include "library/history.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/bounded_file.h"
#include "platform/file_lock.h"
#include "platform/prefs_path.h"
#include "shell/glib_ptr.h"

namespace {

constexpr char kHeaderGroup[] = "History";
// The prefixes keep the kinds of key apart in one list; fold_old_keys also uses the path prefix to
// recognise and rebuild path keys.
constexpr char kSha1Prefix[] = "sha1:";
constexpr char kPathPrefix[] = "path:";
constexpr char kGamePrefix[] = "game:";
// Far beyond any real count or time, small enough that sums never overflow.
constexpr gint64 kMaxCount = gint64(1) << 48;
// Times are compared but not added up here, so they can do with less headroom than counts.
constexpr gint64 kMaxTime = gint64(1) << 62;

// Two bounded counts add up to 2^49 at most, so callers can add first and clamp the sum
// afterwards.
gint64 bounded(gint64 value) {
    return std::clamp<gint64>(value, 0, kMaxCount);
}
gint64 bounded_time(gint64 value) {
    return std::clamp<gint64>(value, 0, kMaxTime);
}

// A missing key and a malformed number both read as 0, so one bad field does not cost the game its
// entry.
gint64 read_int(GKeyFile* file, const char* group, const char* key) {
    g_autoptr(GError) error = nullptr;
    gint64 value = g_key_file_get_int64(file, group, key, &error);
    if (error != nullptr)
        return 0;
    return value;
}

gint64 read_count(GKeyFile* file, const char* group, const char* key) {
    return bounded(read_int(file, group, key));
}

gint64 read_time(GKeyFile* file, const char* group, const char* key) {
    return bounded_time(read_int(file, group, key));
}

// Paths are kept as file URIs: the key file must be UTF-8, a path need not be.
std::string path_from_uri(const char* uri) {
    g_autofree gchar* path = uri != nullptr ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    return path != nullptr ? path : "";
}

// The pointer goes into the vector and holds until the next insertion or erase.
GameHistory* find_game(std::vector<GameHistory>* games, const std::string& key) {
    for (GameHistory& game : *games)
        if (game.key == key)
            return &game;
    return nullptr;
}

GameHistory* find_or_add(std::vector<GameHistory>* games, const std::string& key) {
    if (GameHistory* game = find_game(games, key))
        return game;
    GameHistory game;
    game.key = key;
    games->push_back(std::move(game));
    return &games->back();
}

// What `old_key` holds joins `into`, and the old entry goes.
void fold_history(std::vector<GameHistory>* games, GameHistory* into, const std::string& old_key) {
    // Without the second test an entry would be folded into itself, doubling its counts, and then
    // erased.
    if (old_key.empty() || old_key == into->key)
        return;
    auto old = std::find_if(games->begin(), games->end(),
                            [&](const GameHistory& game) { return game.key == old_key; });
    if (old == games->end())
        return;
    into->plays = bounded(into->plays + old->plays);
    into->play_seconds = bounded(into->play_seconds + old->play_seconds);
    into->last_start = std::max(into->last_start, old->last_start);
    // When both entries are favourites, the date of `into` stays.
    if (old->favourite && !into->favourite) {
        into->favourite = true;
        into->favourite_since = old->favourite_since;
    }
    // Erasing moves the later entries down by one: with the old entry at index 2 and `into` at 5,
    // the game is at 4 afterwards and `into` no longer points to it.
    games->erase(old);
}

// Folds every old key into the entry of `key`, found again after each erase (which may move
// it); a game first played before it could be identified was kept under its path.
GameHistory* fold_old_keys(std::vector<GameHistory>* games, const std::string& key,
                           const std::vector<std::string>& old_keys, bool with_path) {
    std::vector<std::string> keys = old_keys;
    // An entry for `key` must exist already, as the result is used without a null test;
    // apply_change sees to that with find_or_add.
    GameHistory* game = find_game(games, key);
    // A game kept under "path:/roms/a.zip" and now started under a "sha1:" key with the same path
    // is joined this way, even if the caller named no old keys.
    if (with_path && key.rfind(kPathPrefix, 0) != 0 && !game->path.empty())
        keys.push_back(kPathPrefix + game->path);
    for (const std::string& old_key : keys) {
        fold_history(games, game, old_key);
        game = find_game(games, key);
    }
    return game;
}

void apply_change(std::vector<GameHistory>* games, const HistoryChange& change) {
    GameHistory* game = find_or_add(games, change.key);
    switch (change.kind) {
    case HistoryChange::Kind::start:
        game->plays = bounded(game->plays + 1);
        game->last_start = std::max(game->last_start, bounded_time(change.time));
        if (!change.path.empty())
            game->path = change.path;
        // The path has to be set before this, as the fold builds the path key from it. `game` may
        // be out of place afterwards and is not used again.
        fold_old_keys(games, change.key, change.old_keys, true);
        break;
    case HistoryChange::Kind::play_time:
        // The seconds are clamped before the addition as well, so a negative value adds nothing
        // and a huge one cannot overflow the sum.
        game->play_seconds = bounded(game->play_seconds + bounded(change.seconds));
        break;
    case HistoryChange::Kind::favourite:
        // The mark is the user's latest word: what the old keys held is joined first.
        game = fold_old_keys(games, change.key, change.old_keys, false);
        game->favourite = change.favourite;
        game->favourite_since = change.favourite ? bounded_time(change.time) : 0;
        // A favourite mark just fills in an unknown path, while a start replaces the path it
        // finds.
        if (!change.path.empty() && game->path.empty())
            game->path = change.path;
        break;
    }
}

// Keeps the favourites and the games started last. A game that is neither a favourite nor was
// ever started holds nothing worth keeping.
void bound_games(std::vector<GameHistory>* games) {
    // This also removes the entry left when the mark is taken off a game that was never played.
    games->erase(std::remove_if(games->begin(), games->end(),
                                [](const GameHistory& game) {
                                    return !game.favourite && game.plays == 0 &&
                                           game.play_seconds == 0 && game.last_start == 0;
                                }),
                 games->end());
    if (games->size() <= kHistoryMaxGames)
        return;
    // Favourites come first, then the latest starts, so the cut falls on games unmarked and long
    // unplayed; favourites are cut only if they alone exceed the limit. A list within the limit
    // keeps its order.
    std::stable_sort(games->begin(), games->end(), [](const GameHistory& a, const GameHistory& b) {
        if (a.favourite != b.favourite)
            return a.favourite;
        return a.last_start > b.last_start;
    });
    games->resize(kHistoryMaxGames);
}

} // namespace

// The hash is lower-cased so that "AB12" and "ab12" give the same key. A null or empty hash falls
// back to the path.
std::string history_key(const char* content_sha1, const char* absolute_path) {
    if (content_sha1 != nullptr && *content_sha1 != '\0') {
        g_autofree gchar* lower = g_ascii_strdown(content_sha1, -1);
        return std::string(kSha1Prefix) + lower;
    }
    return std::string(kPathPrefix) + (absolute_path != nullptr ? absolute_path : "");
}

// System "A/B" with game "C" gives "game:3:A/B/C", while system "A" with game "B/C" gives
// "game:1:A/B/C".
std::string history_game_key(const std::string& dat_system, const std::string& game_name) {
    // The system's length first: no pair of names reads as another.
    return kGamePrefix + std::to_string(dat_system.size()) + ":" + dat_system + "/" + game_name;
}

// An empty `problem` on return means the text was accepted, which tells a history without games
// from a refused one. `problem` must not be null.
std::vector<GameHistory> parse_history(const char* text, gsize length, std::string* problem) {
    std::vector<GameHistory> games;
    problem->clear();
    if (length > kHistoryMaxFileBytes) {
        *problem = "файл больше " + std::to_string(kHistoryMaxFileBytes) + " байт";
        return games;
    }
    g_autoptr(GKeyFile) file = g_key_file_new();
    g_autoptr(GError) error = nullptr;
    if (!g_key_file_load_from_data(file, text, length, G_KEY_FILE_NONE, &error)) {
        *problem = std::string("файл повреждён: ") + error->message;
        return games;
    }
    if (!g_key_file_has_key(file, kHeaderGroup, "Version", nullptr)) {
        *problem = "файл не похож на историю игр";
        return games;
    }
    // A version that is not a number reads as 0 here and is refused by the range test below.
    const gint64 version = g_key_file_get_int64(file, kHeaderGroup, "Version", nullptr);
    if (version < 1 || version > kHistoryVersion) {
        *problem = "файл другой версии (" + std::to_string(version) + ")";
        return games;
    }
    gsize count = 0;
    g_auto(GStrv) groups = g_key_file_get_groups(file, &count);
    for (gsize i = 0; i < count; ++i) {
        const char* group = groups[i];
        if (strcmp(group, kHeaderGroup) == 0)
            continue;
        // Undoes the g_strescape of format_history, which comes on top of the key file's own
        // escaping.
        g_autofree gchar* escaped = g_key_file_get_string(file, group, "Key", nullptr);
        g_autofree gchar* key = escaped != nullptr ? g_strcompress(escaped) : nullptr;
        // Of several groups with the same key the first one counts; the others are skipped, which
        // keeps keys unique in the list.
        if (key == nullptr || *key == '\0' || find_game(&games, key) != nullptr)
            continue;
        GameHistory game;
        game.key = key;
        g_autofree gchar* uri = g_key_file_get_string(file, group, "Path", nullptr);
        game.path = path_from_uri(uri);
        game.last_start = read_time(file, group, "LastStart");
        game.plays = read_count(file, group, "Plays");
        game.play_seconds = read_count(file, group, "PlayTime");
        game.favourite = g_key_file_get_boolean(file, group, "Favourite", nullptr);
        // A date without the mark is dropped, the same state apply_change leaves after unmarking.
        game.favourite_since = game.favourite ? read_time(file, group, "FavouriteSince") : 0;
        games.push_back(std::move(game));
    }
    bound_games(&games);
    return games;
}

std::string format_history(const std::vector<GameHistory>& games) {
    g_autoptr(GKeyFile) file = g_key_file_new();
    g_key_file_set_integer(file, kHeaderGroup, "Version", kHistoryVersion);
    int number = 0;
    for (const GameHistory& game : games) {
        // The number just makes the group name unique; parse_history goes by the "Key" value.
        g_autofree gchar* group = g_strdup_printf("Game %d", ++number);
        // A path key need not be UTF-8, which the key file must be.
        g_autofree gchar* key = g_strescape(game.key.c_str(), nullptr);
        g_key_file_set_string(file, group, "Key", key);
        if (!game.path.empty()) {
            // The conversion fails for a path that is not absolute; the game is then written
            // without its path.
            g_autofree gchar* uri = g_filename_to_uri(game.path.c_str(), nullptr, nullptr);
            if (uri != nullptr)
                g_key_file_set_string(file, group, "Path", uri);
        }
        g_key_file_set_int64(file, group, "LastStart", game.last_start);
        g_key_file_set_int64(file, group, "Plays", game.plays);
        g_key_file_set_int64(file, group, "PlayTime", game.play_seconds);
        // Left out for other games, since a missing mark reads back as false.
        if (game.favourite) {
            g_key_file_set_boolean(file, group, "Favourite", TRUE);
            g_key_file_set_int64(file, group, "FavouriteSince", game.favourite_since);
        }
    }
    gsize length = 0;
    g_autofree gchar* text = g_key_file_to_data(file, &length, nullptr);
    return std::string(text, length);
}

// The changes apply in the order given, which matters: a later favourite mark overrides an earlier
// one. Both record and save_history go through here, so memory and file follow the same rules.
void apply_history_changes(std::vector<GameHistory>* games,
                           const std::vector<HistoryChange>& changes) {
    for (const HistoryChange& change : changes)
        apply_change(games, change);
    bound_games(games);
}

namespace {

void record(HistoryStore* store, HistoryChange change) {
    apply_history_changes(&store->games, {change});
    // Moved into the queue last, as the line above still needs its content. The queue grows until
    // a save succeeds.
    store->pending.push_back(std::move(change));
}

} // namespace

void history_record_start(HistoryStore* store, const std::string& key, const std::string& path,
                          gint64 now, const std::vector<std::string>& old_keys) {
    HistoryChange change;
    change.kind = HistoryChange::Kind::start;
    change.key = key;
    change.path = path;
    change.time = now;
    // The old keys travel with the change because the file may still hold entries under them when
    // save_history replays it.
    change.old_keys = old_keys;
    record(store, std::move(change));
}

// Carries no path and no old keys: the seconds go to the entry of exactly this key, which is added
// if absent.
void history_record_play_time(HistoryStore* store, const std::string& key, gint64 seconds) {
    HistoryChange change;
    change.kind = HistoryChange::Kind::play_time;
    change.key = key;
    change.seconds = seconds;
    record(store, std::move(change));
}

void history_set_favourite(HistoryStore* store, const std::string& key, const std::string& path,
                           bool favourite, gint64 now, const std::vector<std::string>& old_keys) {
    HistoryChange change;
    change.kind = HistoryChange::Kind::favourite;
    change.key = key;
    change.path = path;
    change.favourite = favourite;
    change.time = now;
    change.old_keys = old_keys;
    record(store, std::move(change));
}

// The pointer goes into the store's list, so it must not be kept across a recorded change or a
// save.
const GameHistory* history_find(const HistoryStore& store, const std::string& key) {
    for (const GameHistory& game : store.games)
        if (game.key == key)
            return &game;
    return nullptr;
}

std::vector<GameHistory> history_recent(const HistoryStore& store, size_t limit) {
    std::vector<GameHistory> recent;
    // Leaves out games known just by a favourite mark or play time, whose last start is 0.
    for (const GameHistory& game : store.games)
        if (game.last_start > 0)
            recent.push_back(game);
    std::stable_sort(recent.begin(), recent.end(), [](const GameHistory& a, const GameHistory& b) {
        return a.last_start > b.last_start;
    });
    if (recent.size() > limit)
        recent.resize(limit);
    return recent;
}

std::vector<GameHistory> history_favourites(const HistoryStore& store) {
    std::vector<GameHistory> favourites;
    for (const GameHistory& game : store.games)
        if (game.favourite)
            favourites.push_back(game);
    std::stable_sort(favourites.begin(), favourites.end(),
                     [](const GameHistory& a, const GameHistory& b) {
                         return a.favourite_since > b.favourite_since;
                     });
    return favourites;
}

namespace {

// The games the file holds now; a file that cannot be used counts as none, and says so.
std::vector<GameHistory> read_history_file(const char* path) {
    // No file yet is a normal start, so it gives an empty history without a message.
    if (path_kind(path) == PathKind::missing)
        return {};
    gsize length = 0;
    g_autofree gchar* text = read_regular_file(path, kHistoryMaxFileBytes, &length);
    std::string problem;
    std::vector<GameHistory> games;
    if (text == nullptr)
        problem = "файл не читается или больше " + std::to_string(kHistoryMaxFileBytes) + " байт";
    else
        games = parse_history(text, length, &problem);
    if (!problem.empty())
        fprintf(stderr, "История игр %s отброшена: %s\n", path, problem.c_str());
    return games;
}

} // namespace

HistoryStore load_history(const char* path) {
    HistoryStore store;
    store.games = read_history_file(path);
    return store;
}

bool save_history(HistoryStore* store, const char* path, GError** error) {
    g_autofree gchar* lock_path = g_strconcat(path, ".lock", nullptr);
    // Without the lock after a while the save goes ahead: losing another front-end's last play
    // is better than never saving.
    FileLock lock(lock_path, 2000);
    // Read afresh instead of writing store->games: if 3 plays were loaded, one was recorded here
    // and another process saved one, memory and file both say 4, and replaying the queue on the
    // file gives 5.
    std::vector<GameHistory> games = read_history_file(path);
    apply_history_changes(&games, store->pending);
    const std::string text = format_history(games);
    // On failure the store and its queue stay as they were, so a later save can try the same
    // changes again.
    if (!write_file_atomically(path, text.data(), text.size(), 0600, error))
        return false;
    store->games = std::move(games);
    // Cleared together with taking over the merged games; changes left in the queue would be
    // counted again by the next save.
    store->pending.clear();
    return true;
}

// Whole minutes, rounded down: 59 seconds is less than a minute, 3599 gives 59 minutes, and 7384
// is 123 minutes, shown as 2 hours 3 minutes. Negative input counts as 0.
std::string play_time_text(gint64 seconds) {
    const gint64 minutes = std::max<gint64>(seconds, 0) / 60;
    if (minutes == 0)
        return "меньше минуты";
    if (minutes < 60)
        return std::to_string(minutes) + " мин";
    return std::to_string(minutes / 60) + " ч " + std::to_string(minutes % 60) + " мин";
}
