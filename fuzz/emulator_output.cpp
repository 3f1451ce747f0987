// What the emulator leaves in its output file: its error line, its tail and its first line,
// read from a file in memory.
#include <glib/gstdio.h>

#include <cstring>

#include "fuzz_target.h"
#include "launch/emulator_output.h"
#include "platform/bounded_file.h"

namespace {

// The input as a file of its own: the readers take paths, and the one of the first line follows
// no link (so no /proc name of a file in memory). Empty when there is none.
gchar* folder = nullptr;

void remove_input_file() {
    g_autofree gchar* path = g_build_filename(folder, "stdout.txt", nullptr);
    g_unlink(path);
    g_rmdir(folder);
}

std::string input_file(const std::string& text) {
    if (folder == nullptr) {
        folder = g_dir_make_tmp("rovena-fuzz-XXXXXX", nullptr);
        if (folder == nullptr)
            return "";
        atexit(remove_input_file);
    }
    std::string path = std::string(folder) + "/stdout.txt";
    // Not g_file_set_contents: it syncs the disk, a hundred times slower.
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return "";
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    if (fclose(file) != 0 || !written)
        return "";
    return path;
}

} // namespace

int fuzz_emulator_output(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const gsize limit = in.byte() % 64 + 1;
    const std::string text = in.rest();

    gchar* line = emulator_error_line(text.c_str());
    if (line != nullptr) {
        FUZZ_CHECK(strchr(line, '\n') == nullptr);
        FUZZ_CHECK(strstr(text.c_str(), line) != nullptr);
        // What the line means goes into a dialog: text, whatever the line names.
        const std::string meaning = explain_emulator_error(line, "/games/a.nes", "/home/u/fw");
        FUZZ_CHECK(g_utf8_validate(meaning.c_str(), -1, nullptr));
    }
    g_free(line);

    const std::string path = input_file(text);
    if (path.empty())
        return 0;
    bool truncated = true;
    gchar* tail = read_emulator_output(path.c_str(), limit, &truncated);
    FUZZ_CHECK(tail != nullptr);
    const size_t kept = strlen(tail);
    FUZZ_CHECK(truncated == (text.size() > limit));
    if (!truncated) {
        FUZZ_CHECK(kept == strlen(text.c_str()));
        FUZZ_CHECK(memcmp(tail, text.data(), kept) == 0);
    } else {
        // The end of the text, at most `limit` bytes of it.
        FUZZ_CHECK(kept <= limit);
        if (memchr(text.data(), '\0', text.size()) == nullptr)
            FUZZ_CHECK(memcmp(tail, text.data() + text.size() - kept, kept) == 0);
    }
    g_free(tail);

    gchar* first = read_first_line(path.c_str(), limit);
    if (first != nullptr) {
        // The start of the text, up to its first line feed.
        const size_t length = strlen(first);
        const char* newline = strchr(first, '\n');
        FUZZ_CHECK(length <= limit);
        FUZZ_CHECK(newline == nullptr || newline == first + length - 1);
        FUZZ_CHECK(strncmp(first, text.c_str(), length) == 0);
    }
    g_free(first);
    return 0;
}
