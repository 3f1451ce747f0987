#include "settings/level_file.h"

#include <glib.h>

#include <cstdlib>
#include <cstring>

namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool all_blank(const std::string& text, size_t start, size_t length) {
    for (size_t i = start; i < start + length; ++i)
        if (!is_blank(text[i]))
            return false;
    return true;
}

// Splits "name<blank>value" at the first blank of `separators`, skipping further blanks.
void split_setting(const char* begin, const char* end, const char* separators, LevelLine& line) {
    const char* sep = begin;
    while (sep < end && strchr(separators, *sep) == nullptr)
        ++sep;
    line.name.assign(begin, sep);
    const char* value = sep < end ? sep + 1 : end;
    while (value < end && is_blank(*value))
        ++value;
    line.value.assign(value, end);
}

// Fills in the name, value and form fault of a line that is neither blank nor a comment. A
// line the emulator refuses still gets the name it was meant to set, so that writing that
// option mends it.
void read_setting(const std::string& text, LevelLine& line) {
    const char* begin = text.data() + line.start;
    const char* end = begin + line.length;
    if (is_blank(*begin)) {
        line.fault = LineFault::leading_blank;
        while (begin < end && is_blank(*begin))
            ++begin;
        if (*begin != ';' && *begin != '#')
            split_setting(begin, end, " \t", line);
        return;
    }
    const char* space = static_cast<const char*>(memchr(begin, ' ', line.length));
    const char* tab = static_cast<const char*>(memchr(begin, '\t', line.length));
    if (tab != nullptr && (space == nullptr || tab < space)) {
        line.fault = LineFault::tab_separator;
        split_setting(begin, end, "\t", line);
        return;
    }
    if (space == nullptr) {
        line.fault = LineFault::no_value;
        line.name.assign(begin, end);
        return;
    }
    line.value.clear();
    const char* value = space + 1;
    while (value < end && *value == ' ')
        ++value;
    line.name.assign(begin, space);
    line.value.assign(value, end);
}

bool is_boolean(const std::string& value) {
    return value == "0" || value == "1";
}

bool is_integer(const std::string& value) {
    if (value.empty())
        return false;
    char* end = nullptr;
    if (value[0] == '-')
        (void)strtoll(value.c_str(), &end, 0);
    else
        (void)strtoull(value.c_str(), &end, 0);
    return end != nullptr && *end == '\0' && end != value.c_str();
}

bool is_real(const std::string& value) {
    // The emulator takes a decimal comma as well as a point.
    std::string dotted = value;
    for (char& c : dotted)
        if (c == ',')
            c = '.';
    char* end = nullptr;
    g_ascii_strtod(dotted.c_str(), &end);
    return end != nullptr && *end == '\0' && end != dotted.c_str() && !is_blank(dotted[0]);
}

// Whether ";" or "#" follows a blank inside the value: a comment the emulator takes as value.
bool has_comment(const std::string& value) {
    for (size_t i = 1; i < value.size(); ++i)
        if ((value[i] == ';' || value[i] == '#') && is_blank(value[i - 1]))
            return true;
    return false;
}

// The line end a new line gets: the file's first one, or LF.
std::string line_end_of(const LevelFile& file) {
    for (const LevelLine& line : file.lines)
        if (line.end != 0)
            return file.text.substr(line.start + line.length, line.end);
    return "\n";
}

// A line that began with a byte-order mark's bytes deeper in the file must not become the
// file's first when the lines before it go: a blank line in front keeps it what it was. The
// blank line ends as that line does (LF when it is the last, unended), read from the line
// itself: the file's first line end may have just gone with the lines before it, and a lone CR
// followed by the next kept line's LF reads as one CRLF in the text. The same text then comes
// out however the lines before went.
std::string keep_inner_mark(const LevelFile& file, const LevelLine* first, std::string out) {
    if (file.bom != 0 || first == nullptr || out.compare(0, 3, kBom) != 0)
        return out;
    if (first->end == 0)
        return "\n" + out;
    return file.text.substr(first->start + first->length, first->end) + out;
}

} // namespace

LevelFile parse_level_file(std::string text) {
    LevelFile file;
    file.text = std::move(text);
    const std::string& t = file.text;
    if (t.compare(0, 3, kBom) == 0)
        file.bom = 3;
    int number = 0;
    for (size_t at = file.bom; at < t.size();) {
        LevelLine line;
        line.start = at;
        line.number = ++number;
        size_t stop = t.find_first_of("\r\n", at);
        if (stop == std::string::npos) {
            line.length = t.size() - at;
            line.end = 0;
        } else {
            line.length = stop - at;
            line.end = t[stop] == '\r' && stop + 1 < t.size() && t[stop + 1] == '\n' ? 2 : 1;
        }
        at = line.start + line.length + line.end;
        bool skipped = line.length == 0 || all_blank(t, line.start, line.length) ||
                       t[line.start] == ';' || t[line.start] == '#';
        if (!skipped)
            read_setting(t, line);
        file.lines.push_back(std::move(line));
    }
    return file;
}

const LevelLine* level_setting(const LevelFile& file, const std::string& name) {
    const LevelLine* found = nullptr;
    for (const LevelLine& line : file.lines)
        if (!line.name.empty() && line.name == name)
            found = &line;
    return found;
}

std::string level_file_with(const LevelFile& file, const std::string& name,
                            const std::string& value) {
    const LevelLine* last = level_setting(file, name);
    const std::string setting = name + " " + value;
    std::string out = file.text.substr(0, file.bom);
    const LevelLine* first = nullptr; // the first line written
    for (const LevelLine& line : file.lines) {
        std::string line_end = file.text.substr(line.start + line.length, line.end);
        const bool kept = &line == last || line.name != name || name.empty();
        if (kept && first == nullptr)
            first = &line;
        if (&line == last)
            out += setting + line_end;
        else if (kept)
            out += file.text.substr(line.start, line.length) + line_end;
    }
    if (last == nullptr) {
        if (!file.lines.empty() && file.lines.back().end == 0)
            out += line_end_of(file);
        out += setting + line_end_of(file);
    }
    return keep_inner_mark(file, first, std::move(out));
}

std::string level_file_without(const LevelFile& file, const std::string& name) {
    std::string out = file.text.substr(0, file.bom);
    const LevelLine* first = nullptr; // the first line kept
    for (const LevelLine& line : file.lines)
        if (name.empty() || line.name != name) {
            if (first == nullptr)
                first = &line;
            out += file.text.substr(line.start, line.length + line.end);
        }
    return keep_inner_mark(file, first, std::move(out));
}

bool level_text_blank(const std::string& text) {
    size_t start = text.compare(0, 3, kBom) == 0 ? 3 : 0;
    for (size_t i = start; i < text.size(); ++i)
        if (!is_blank(text[i]) && text[i] != '\r' && text[i] != '\n')
            return false;
    return true;
}

bool level_value_writable(const std::string& value) {
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

LineFault line_fault(const LevelLine& line, ValueKind kind) {
    if (line.fault != LineFault::none || line.name.empty())
        return line.fault;
    if (kind == ValueKind::unknown || kind == ValueKind::text)
        return LineFault::none;
    const std::string& value = line.value;
    // A setting's line has its space: an empty value means the line ends in blanks.
    if (value.empty() || is_blank(value.back()))
        return LineFault::trailing_blank;
    if (has_comment(value))
        return LineFault::comment_after_value;
    switch (kind) {
    case ValueKind::boolean:
        return is_boolean(value) ? LineFault::none : LineFault::wrong_type;
    case ValueKind::integer:
        return is_integer(value) ? LineFault::none : LineFault::wrong_type;
    case ValueKind::real:
        return is_real(value) ? LineFault::none : LineFault::wrong_type;
    case ValueKind::choice:
        // Names of choices hold no blank.
        return value.find_first_of(" \t") == std::string::npos ? LineFault::none
                                                               : LineFault::wrong_type;
    case ValueKind::unknown:
    case ValueKind::text:
        break;
    }
    return LineFault::none;
}

const char* line_fault_text(LineFault fault) {
    switch (fault) {
    case LineFault::none:
        return "";
    case LineFault::leading_blank:
        return "пробел в начале строки";
    case LineFault::tab_separator:
        return "табуляция между именем и значением";
    case LineFault::no_value:
        return "настройка без значения";
    case LineFault::trailing_blank:
        return "пробел в конце строки";
    case LineFault::comment_after_value:
        return "комментарий после значения";
    case LineFault::wrong_type:
        return "значение не того типа";
    }
    return "";
}
