// Override files: any bytes split into lines without a crash, and an edit changes that one
// option and nothing else.
#include "settings/level_file.h"
#include "fuzz_target.h"

int fuzz_level_file(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const ValueKind kind = ValueKind(in.byte() % 6);
    std::string name = in.piece('\n');
    const std::string value = in.piece('\n');
    const std::string text = in.rest();

    LevelFile file = parse_level_file(text);
    for (const LevelLine& line : file.lines) {
        FUZZ_CHECK(line.start + line.length + line.end <= text.size());
        line_fault(line, kind);
    }
    // Names the writer can write: one word, no blank, no line end.
    if (name.empty() || name.find_first_of(" \t\r\n;#", 0) != std::string::npos ||
        name.find('\0') != std::string::npos || name.compare(0, 3, "\xEF\xBB\xBF") == 0 ||
        !level_value_writable(value))
        return 0;

    const std::string removed = level_file_without(file, name);
    LevelFile without = parse_level_file(removed);
    FUZZ_CHECK(level_setting(without, name) == nullptr);
    FUZZ_CHECK(level_file_without(without, name) == removed);

    LevelFile with = parse_level_file(level_file_with(file, name, value));
    const LevelLine* set = level_setting(with, name);
    FUZZ_CHECK(set != nullptr);
    FUZZ_CHECK(set->fault == LineFault::none);
    // The value reads back, except the blanks the emulator skips before it.
    const size_t first = value.find_first_not_of(' ');
    FUZZ_CHECK(set->value == (first == std::string::npos ? "" : value.substr(first)));
    // Removing it again gives what removing it from the first text gave, unless the new line
    // had to end an unended last line first.
    if (level_setting(file, name) != nullptr || file.lines.empty() || file.lines.back().end != 0)
        FUZZ_CHECK(level_file_without(with, name) == removed);
    return 0;
}
