// Game entries: finding, filtering, ordering and showing the files of the game list.
// A game entry is one text: the file name, the path separator and the file's full path, so
// sorting entries orders them by name first and by full path for equal names.
#pragma once

#include <glib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Filter modes (GuiState::filter_mode, the preferences' "Filter").
constexpr int kFilterAll = 0;
constexpr int kFilterZip = 1;
constexpr int kFilterRom = 2;

// View modes (GuiState::view_mode, the preferences' "View Mode"): the chosen folder alone, or
// it and every folder below it.
constexpr int kViewFolder = 0;
constexpr int kViewRecursive = 1;

// True when a file of this name is listed under the filter mode: every file (kFilterAll), names
// ending in ".zip" or ".ZIP" (kFilterZip), names ending in a ROM or CD image suffix in all-lower
// or all-upper case (kFilterRom). Any other mode lists nothing.
bool game_file_accepted(const char* name, size_t length, int filter_mode);

// A new game entry for the file `name` of `folder`.
gchar* game_entry_new(const std::string& folder, const char* name, size_t length);

// Texts of many rows in a few large blocks, so that dropping a list of any size frees a handful
// of blocks instead of one allocation per row. Texts never move once written.
class TextBlocks {
  public:
    // Room for `size` bytes, valid until the blocks are dropped.
    char* allocate(size_t size);
    // Takes the other's blocks; their texts stay where they are.
    void adopt(TextBlocks&& other);

  private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    size_t left_ = 0;
};

// One row of a game list. A plain record: later marks of a row go beside these fields.
struct GameRow {
    const char* entry = nullptr; // the game entry (name, separator, full path), in the texts
    guint32 name_length = 0;     // length of its name part
    guint32 flags = 0;           // marks of the row; none for a plain file
};

// The rows of a list and the texts they point into.
struct GameRows {
    std::vector<GameRow> rows;
    TextBlocks texts;

    // Adds the row of the file `name` of `folder`.
    void add(const std::string& folder, const char* name, size_t length);
    // Adds the row of a file by its full path, whatever folder it is in; nothing for a path
    // without a file name.
    void add_path(const char* path);
    // Moves the other's rows after these.
    void append(GameRows&& other);
};

// Adds the rows of the accepted files of `folder` (and, for kViewRecursive, of every folder
// below it) to `rows`, in no particular order. Unreadable folders add nothing. With `progress`,
// every file seen (accepted or not) is counted, and the walk stops early once progress->cancel
// is set (the rows then hold what was found so far).
struct WalkProgress {
    std::atomic<bool> cancel{false};
    std::atomic<size_t> seen{0};
};
void collect_game_rows(GameRows& rows, const char* folder, int view_mode, int filter_mode,
                       WalkProgress* progress = nullptr);

// Byte-order comparisons of two entries (strcmp): descend_sort runs A to Z, ascend_sort Z to A.
gint descend_sort(gconstpointer a, gconstpointer b);
gint ascend_sort(gconstpointer a, gconstpointer b);

// Sorts the rows by their entries, Z to A when `descending`, else A to Z.
void sort_game_rows(std::vector<GameRow>& rows, bool descending);

// Puts the rows of `more` (in no order) into `sorted` (A to Z), each in its place, leaving out
// those whose entry is there already; returns the paths of the rows put in, in the order of
// `more`. A search for each and one pass moving the rows after them: for the few files a folder
// watch reports, instead of sorting the whole list again.
std::vector<std::string> insert_game_rows(GameRows& sorted, GameRows&& more);

// Length of the name part of an entry (up to its first separator).
size_t game_entry_name_length(const char* entry);

// The name as the list shows it, or nullptr when it can be shown as it is. Bytes that are not
// valid UTF-8 are converted from the file-name encodings GLib knows, or replaced; control
// characters (a line feed, say) become U+FFFD, so every row keeps one line.
gchar* game_display_name(const char* name, size_t length);
