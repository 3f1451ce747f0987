// The emulator's override files ("<module>.cfg", "pgconfig/<game>.<module>.cfg") as the
// front-end edits them: one option's line added, replaced or removed, every other byte kept.
//
// The emulator's reader (1.29, tried line by line): a line ends at LF, CRLF or CR; a UTF-8
// byte-order mark may open the file; a line that is empty or holds only blanks is skipped, as
// is one whose first byte is ";" or "#"; every other line must be a name, one space, and the
// value (further spaces before the value are skipped). A leading blank, an indented comment,
// a tab as separator or a name with no value at all make it refuse the whole file and the
// game; so does a value its setting cannot take, trailing blanks and comments included. An
// unknown name is ignored. Of the same name twice the last line wins.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Why the emulator would refuse a line; `none` for a line it takes.
enum class LineFault {
    none,
    leading_blank,       // " nes.xscale 2", or an indented comment
    tab_separator,       // "nes.xscale<TAB>2"
    no_value,            // "nes.xscale"
    trailing_blank,      // "nes.xscale 2 "
    comment_after_value, // "nes.xscale 2 ; big"
    wrong_type,          // "video.fs yes"
};

// What kind of value a setting takes, as far as the front-end can tell. Only what it knows
// for sure is judged: free text takes anything, and a choice may have values no list shows.
enum class ValueKind { unknown, text, boolean, integer, real, choice };

// One line of an override file.
struct LevelLine {
    size_t start = 0;  // its first byte in the text (after the byte-order mark)
    size_t length = 0; // its bytes without the line end
    size_t end = 0;    // bytes of its line end: 0 (the last line, unended), 1 or 2
    int number = 0;    // counted from 1, as the emulator's messages count
    // The setting's name ("" for a blank line or a comment), also of a line the emulator
    // refuses, so that writing that setting mends it.
    std::string name;
    std::string value;                 // its value, as the emulator reads it
    LineFault fault = LineFault::none; // a fault of the line's form, whatever the setting
};

struct LevelFile {
    std::string text; // the file's bytes, exactly
    size_t bom = 0;   // 3 when the text opens with a UTF-8 byte-order mark
    std::vector<LevelLine> lines;
};

// Splits an override file's bytes into lines. Any bytes are fine: names and values are bytes.
LevelFile parse_level_file(std::string text);

// The line that sets `name` (the last one, which the emulator uses), or nullptr.
const LevelLine* level_setting(const LevelFile& file, const std::string& name);

// The file's text with `name` set to `value`: the option's last line becomes exactly
// "name value" (its line end kept), earlier lines of the same name go, and a new line goes at
// the end, with the line end the file uses (LF in a file without one).
std::string level_file_with(const LevelFile& file, const std::string& name,
                            const std::string& value);

// The file's text without any line of `name`.
std::string level_file_without(const LevelFile& file, const std::string& name);

// Whether the text holds nothing but blank lines (and perhaps a byte-order mark): such a file
// sets nothing and is removed rather than kept.
bool level_text_blank(const std::string& text);

// Whether a value fits on one line: no line end and no NUL in it.
bool level_value_writable(const std::string& value);

// The fault of a setting's line, judged by its kind: first its form, then its value.
LineFault line_fault(const LevelLine& line, ValueKind kind);

// What is wrong with such a line, in a few Russian words for the log ("" for `none`).
const char* line_fault_text(LineFault fault);
