// The menu entry offers the front-end for game files in a file manager: every type it names
// is one the shared MIME database knows, by a suffix the game list's ROM filter lists.
#include <glib.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "library/game_entries.h"

namespace {

const char kEntry[] = FIXTURE_DIR "/../../data/rovena.desktop";
const char kDatabase[] = "/usr/share/mime/packages/freedesktop.org.xml";

// The "*.ext" globs of one type in the database's source file.
std::set<std::string> globs_of(const std::string& database, const std::string& type) {
    std::set<std::string> globs;
    const size_t start = database.find("<mime-type type=\"" + type + "\"");
    if (start == std::string::npos)
        return globs;
    const size_t end = database.find("</mime-type>", start);
    const std::string block = database.substr(start, end - start);
    const std::string tag = "<glob pattern=\"*.";
    for (size_t at = block.find(tag); at != std::string::npos; at = block.find(tag, at + 1)) {
        const size_t from = at + tag.size();
        globs.insert(block.substr(from, block.find('"', from) - from));
    }
    return globs;
}

TEST(DesktopEntry, OpensAGameFileOfTheTypesItLists) {
    GKeyFile* entry = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(entry, kEntry, G_KEY_FILE_NONE, nullptr));
    gchar* exec = g_key_file_get_string(entry, "Desktop Entry", "Exec", nullptr);
    EXPECT_STREQ(exec, "rovena %f");
    g_free(exec);
    gsize count = 0;
    gchar** types = g_key_file_get_string_list(entry, "Desktop Entry", "MimeType", &count, nullptr);
    g_key_file_free(entry);
    ASSERT_NE(types, nullptr);
    EXPECT_GE(count, 18u);

    gchar* text = nullptr;
    if (!g_file_get_contents(kDatabase, &text, nullptr, nullptr)) {
        g_strfreev(types);
        GTEST_SKIP() << "no shared MIME database here";
    }
    const std::string database(text);
    g_free(text);
    for (gsize i = 0; i < count; i++) {
        SCOPED_TRACE(types[i]);
        const std::set<std::string> globs = globs_of(database, types[i]);
        EXPECT_FALSE(globs.empty()) << "unknown to the database";
        bool listed = false;
        for (const std::string& suffix : globs) {
            const std::string name = "game." + suffix;
            listed = listed || game_file_accepted(name.c_str(), name.size(), kFilterRom);
        }
        EXPECT_TRUE(listed) << "no suffix of this type is listed";
    }
    g_strfreev(types);
}

} // namespace
