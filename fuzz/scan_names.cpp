// File names met by the folder scan: whether they are listed, their entries, and the text the
// list shows for them.
#include <cstring>

#include "fuzz_target.h"
#include "library/game_entries.h"

namespace {

bool has_control(const char* text) {
    for (const char* p = text; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F)
            return true;
    return false;
}

} // namespace

int fuzz_scan_names(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int filter = in.byte() % 4;
    // A file name holds neither a NUL byte nor a separator.
    std::string name = in.rest();
    name = name.c_str();
    if (name.find('/') != std::string::npos)
        name.erase(name.find('/'));
    game_file_accepted(name.data(), name.size(), filter);

    gchar* entry = game_entry_new("/games/dir", name.data(), name.size());
    FUZZ_CHECK(game_entry_name_length(entry) == name.size());
    FUZZ_CHECK(strncmp(entry, name.data(), name.size()) == 0);
    g_free(entry);

    // Every row shows one line of valid text.
    gchar* shown = game_display_name(name.data(), name.size());
    const char* text = shown != nullptr ? shown : name.c_str();
    FUZZ_CHECK(g_utf8_validate(text, -1, nullptr));
    FUZZ_CHECK(!has_control(text));
    g_free(shown);
    return 0;
}
