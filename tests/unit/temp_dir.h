// A fixture with a fresh temporary folder for each test, removed with all it holds afterwards.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class TempDir : public testing::Test {
  protected:
    void SetUp() override {
        // GLib replaces the X's to make a unique name and returns an allocated string, freed once
        // root_ has its copy.
        gchar* dir = g_dir_make_tmp("rovena-test-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        root_ = dir;
        g_free(dir);
    }
    void TearDown() override {
        // Deleting depends on the folder's permissions, not the file's, so a file with mode 0 goes
        // too.
        std::string command = "rm -rf '" + root_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // Writes a file, making the folders it needs.
    void write(const std::string& relative, const std::string& text) {
        const std::string file = path(relative);
        gchar* folder = g_path_get_dirname(file.c_str());
        g_mkdir_with_parents(folder, 0700);
        g_free(folder);
        // The explicit length lets text contain zero bytes; read() likewise builds its string from
        // the returned length.
        ASSERT_TRUE(g_file_set_contents(file.c_str(), text.data(), gssize(text.size()), nullptr))
            << relative;
    }
    std::string read(const std::string& relative) const {
        gchar* text = nullptr;
        gsize length = 0;
        // A failed read gives this marker instead of an empty string, so a missing file cannot
        // pass for an empty one.
        if (!g_file_get_contents(path(relative).c_str(), &text, &length, nullptr))
            return "(unreadable)";
        std::string out(text, length);
        g_free(text);
        return out;
    }

    std::string root_;
};
