#include "launch/emulator_output.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

struct ErrorCase {
    const char* text;
    const char* line; // nullptr: no error line
};

const ErrorCase kErrorCases[] = {
    {"one\ntwo\nthree\n", "three"}, // three lines: the last one
    {"one\ntwo\nthree", "two"},     // no final line feed: the next-to-last piece
    {"only line\n", nullptr},       // a single line feed: two pieces
    {"no line feed", nullptr},
    {"", nullptr},
    {"\n", nullptr},
    {"\n\n", ""}, // three empty pieces: an empty line
    {"a\n\n", ""},
    {"Starting\r\nError: bad ROM\r\n", "Error: bad ROM"}, // a CR line end is not shown
    {"x\nОшибка чтения\n", "Ошибка чтения"},
    {nullptr, nullptr},
};

TEST(EmulatorOutput, ErrorLineIsTheNextToLastPiece) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.text ? c.text : "(no text)");
        g_autofree gchar* line = emulator_error_line(c.text);
        if (c.line == nullptr)
            EXPECT_EQ(line, nullptr);
        else
            EXPECT_STREQ(line, c.line);
    }
}

class OutputFile : public testing::Test {
  protected:
    void SetUp() override {
        gchar* dir = g_dir_make_tmp("rovena-output-XXXXXX", nullptr);
        dir_ = dir;
        g_free(dir);
        path_ = dir_ + "/stdout.txt";
    }
    void TearDown() override {
        g_unlink(path_.c_str());
        g_rmdir(dir_.c_str());
    }
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string dir_, path_;
};

TEST_F(OutputFile, SmallFilesAreReadWholeAndMissingOnesNotAtAll) {
    bool truncated = true;
    EXPECT_EQ(read_emulator_output(path_.c_str(), 100, &truncated), nullptr);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(read_emulator_output(dir_.c_str(), 100, &truncated), nullptr); // a folder
    write("");
    g_autofree gchar* empty = read_emulator_output(path_.c_str(), 100, &truncated);
    EXPECT_STREQ(empty, "");
    std::string exact(100, 'x');
    write(exact);
    g_autofree gchar* whole = read_emulator_output(path_.c_str(), 100, &truncated);
    EXPECT_EQ(whole, exact);
    EXPECT_FALSE(truncated);
}

TEST_F(OutputFile, LargeFilesKeepTheirLastWholeLines) {
    std::string head(300, 'h');
    write(head + "\nmiddle line\nlast line\n");
    const struct {
        gsize limit;
        const char* tail;
    } cases[] = {
        {30, "middle line\nlast line\n"}, // starts inside the long line
        {22, "middle line\nlast line\n"}, // starts right at a line
        {21, "last line\n"},              // starts inside "middle line"
        {5, ""},                          // inside the last line: nothing whole is left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        bool truncated = false;
        g_autofree gchar* tail = read_emulator_output(path_.c_str(), c.limit, &truncated);
        EXPECT_TRUE(truncated);
        EXPECT_STREQ(tail, c.tail);
    }
}

} // namespace

// The lines are those Mednafen 1.29 (and 1.32, where it differs) prints as its last line.
TEST(EmulatorOutput, CommonErrorsAreExplained) {
    const char kGame[] = "/games/nes/Лодка \"2\".nes";
    const char kFirmware[] = "/home/u/.mednafen/firmware";
    const struct {
        const char* line;
        const char* start; // the explanation begins so; nullptr: none
    } cases[] = {
        {"Unrecognized file format.", "Mednafen не узнал формат файла"},
        {"Could not find a system that supports this CD.", "Mednafen не узнал формат файла"},
        {"Error opening file \"/games/nes/Лодка \"2\".nes\": No such file or directory",
         "Не удаётся открыть файл игры"},
        {"Error opening file \"/games/nes/Лодка \"2\".nes\" for reading: Permission denied",
         "Не удаётся открыть файл игры"},
        {"Error reading from opened file \"/games/nes/Лодка \"2\".nes\": Is a directory",
         "Не удаётся открыть файл игры"},
        {"Error opening file \"/home/u/.mednafen/firmware/scph5500.bin\": No such file or "
         "directory",
         "Не найден файл BIOS (прошивки) «scph5500.bin»: положите его в папку "
         "«/home/u/.mednafen/firmware»"},
        {"Error opening file \"/home/u/.mednafen/firmware/./sega_101.bin\" for reading: No such "
         "file or directory",
         "Не найден файл BIOS (прошивки) «sega_101.bin»"},
        {"Error opening a sound device.", "Не удаётся открыть звуковое устройство"},
        {"Could not initialize SDL: x11 not available", "Не удаётся открыть окно"},
        {"SDL_CreateWindow() failed: Could not create GL context", "Не удаётся открыть окно"},
        // Not these: another file, a firmware folder's neighbour, other errors, no line.
        {"Error opening file \"/games/nes/other.nes\": No such file or directory", nullptr},
        {"Error opening file \"/home/u/.mednafen/firmware2/a.bin\": No such file", nullptr},
        {"Error reading from opened file \"/home/u/.mednafen/firmware/a.bin\": I/O error", nullptr},
        {"Error opening file \"unterminated", nullptr},
        {"Unrecognized argument: -bogus.opt", nullptr},
        {"unrecognized file format.", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(none)");
        const std::string meaning = explain_emulator_error(c.line, kGame, kFirmware);
        if (c.start == nullptr)
            EXPECT_EQ(meaning, "");
        else
            EXPECT_EQ(meaning.rfind(c.start, 0), 0u) << meaning;
    }
    // Without a game or a firmware folder nothing is taken for either.
    EXPECT_EQ(explain_emulator_error("Error opening file \"/x/firmware/a.bin\": No such file",
                                     nullptr, nullptr),
              "");
}
