/*
 * Checks where the preferences file lives, and that writing it either replaces it whole or leaves
 * the old content alone. The fixture sends its writes through the atomic writer with mode 0600,
 * and the tests then look at the content, the permission bits and the folder listing, where a
 * temporary file left behind would show as an extra name. One test forks so that a file size limit
 * affects only the child. The last ones cover which names count as temporary and which leftovers
 * are removed.
 */
#include "platform/prefs_path.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

class AtomicWrite : public TempDir {
  protected:
    // A folder that cannot be opened gives an empty list. GLib returns the entries in no set
    // order, so a caller that expects several names has to sort them.
    std::vector<std::string> names(const std::string& relative) const {
        std::vector<std::string> out;
        GDir* dir = g_dir_open(path(relative).c_str(), 0, nullptr);
        while (const char* name = dir ? g_dir_read_name(dir) : nullptr)
            out.push_back(name);
        if (dir)
            g_dir_close(dir);
        return out;
    }
    static int mode_of(const std::string& p) {
        struct stat st;
        // -1 equals no real mode, so a missing file fails the comparison. The mask keeps the
        // set-id and sticky bits, so those would be noticed too.
        return stat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
    // Writes through the code under test, in place of the plain writer.
    bool write(const std::string& relative, const std::string& data, GError** error = nullptr) {
        return write_file_atomically(path(relative).c_str(), data.data(), data.size(), 0600, error);
    }
};

TEST(PrefsPath, FileLivesInTheUserConfigFolder) {
    g_autofree gchar* path = prefs_file_path();
    g_autofree gchar* expected =
        g_build_filename(g_get_user_config_dir(), "rovena", "rovena.ini", nullptr);
    EXPECT_STREQ(path, expected);
}

TEST_F(AtomicWrite, CreatesTheFolderPrivateAndTheFileReadableByTheOwnerOnly) {
    mode_t old_mask = umask(0); // a lax umask must not widen the file's mode
    bool ok = write("config/rovena/rovena.ini", "[GUI]\nBin=/x\n");
    // Put back before the first ASSERT, which could otherwise leave the test and keep the lax mask
    // for the rest of the process.
    umask(old_mask);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read("config/rovena/rovena.ini"), "[GUI]\nBin=/x\n");
    EXPECT_EQ(mode_of(path("config/rovena")), 0700);
    EXPECT_EQ(mode_of(path("config/rovena/rovena.ini")), 0600);
    EXPECT_EQ(names("config/rovena"), std::vector<std::string>{"rovena.ini"});
}

TEST_F(AtomicWrite, ReplacesTheOldFileWhole) {
    // Long, then short, then empty: writing over the old bytes without cutting the file would
    // leave 4997 of them after "new".
    ASSERT_TRUE(write("rovena.ini", std::string(5000, 'o')));
    ASSERT_TRUE(write("rovena.ini", "new"));
    EXPECT_EQ(read("rovena.ini"), "new");
    ASSERT_TRUE(write("rovena.ini", ""));
    EXPECT_EQ(read("rovena.ini"), "");
    EXPECT_EQ(names(""), std::vector<std::string>{"rovena.ini"});
}

TEST_F(AtomicWrite, FailsWhenTheFolderCannotBeCreated) {
    // A plain file takes the name the folder would need, which stops the folder from being made
    // even for root.
    ASSERT_TRUE(g_file_set_contents(path("rovena").c_str(), "a file, not a folder", -1, nullptr));
    GError* error = nullptr;
    EXPECT_FALSE(write("rovena/rovena.ini", "[GUI]\n", &error));
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error->message).find(path("rovena")), std::string::npos)
        << error->message;
    g_error_free(error);
    EXPECT_EQ(read("rovena"), "a file, not a folder");
}

TEST_F(AtomicWrite, AFileSizeLimitFailsTheWriteLeavingTheOldFileAndNoTemporaryFile) {
    const std::string old_text = "[GUI]\nBin=/old/mednafen\n";
    ASSERT_TRUE(write("rovena.ini", old_text));
    // A file size limit makes write() fail the way a full disk does, even for root; by
    // default it also sends SIGXFSZ, which would end the process. The child runs the save
    // with the default disposition and tells how it went through its exit status.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit on every path. Returning would run the fixture's cleanup
    // in the child and remove the folder the parent is about to check.
    if (child == 0) {
        signal(SIGXFSZ, SIG_DFL);
        struct rlimit small;
        getrlimit(RLIMIT_FSIZE, &small);
        // Only the soft limit is lowered. The 4096 bytes written below exceed 64, so the write
        // cannot complete.
        small.rlim_cur = 64;
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            _exit(10);
        GError* error = nullptr;
        bool ok = write("rovena.ini", std::string(4096, 'n'), &error);
        // signal returns the disposition it replaces, which is how the child learns what the save
        // left behind.
        void (*after)(int) = signal(SIGXFSZ, SIG_DFL);
        _exit(ok ? 11 : error == nullptr ? 12 : after != SIG_DFL ? 13 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally, so this check comes first.
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    // 11: the write succeeded; 12: no error; 13: the old disposition was not put back.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read("rovena.ini"), old_text);
    EXPECT_EQ(names(""), std::vector<std::string>{"rovena.ini"});
}

TEST_F(AtomicWrite, FailsWhenTheTargetIsAFolderAndCleansUp) {
    // A file cannot be renamed over a folder, so the write has to fail and leave the folder's
    // content as it was.
    ASSERT_EQ(g_mkdir(path("rovena.ini").c_str(), 0700), 0);
    ASSERT_TRUE(g_file_set_contents(path("rovena.ini/keep").c_str(), "kept", -1, nullptr));
    EXPECT_FALSE(write("rovena.ini", "[GUI]\n"));
    EXPECT_EQ(read("rovena.ini/keep"), "kept");
    EXPECT_EQ(names(""), std::vector<std::string>{"rovena.ini"});
}

TEST(PrefsPath, TemporaryNamesAreTheOnesTheWriterMakes) {
    // A temporary name is the target's name, a dot and exactly six letters or digits. Five or
    // seven characters, a "-" among them or anything after them rule a name out.
    struct Case {
        const char* name;
        bool temporary;
    } cases[] = {
        {"rovena.ini.a1B2c3", true},   {"rovena.ini.XXXXXX", true},   {"rovena.ini", false},
        {"rovena.ini.a1B2c", false},   {"rovena.ini.a1B2c34", false}, {"rovena.ini.a1-2c3", false},
        {"rovena.inix1B2c3", false},   {"other.ini.a1B2c3", false},   {"rovena.ini.bak", false},
        {"rovena.ini.a1B2c3~", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_temporary_name(c.name, "rovena.ini"), c.temporary) << c.name;
}

TEST_F(AtomicWrite, AWriteRemovesTheCopiesAnInterruptedOneLeftAndNothingElse) {
    write("rovena.ini", "old\n");
    for (const char* stale : {"rovena.ini.Ab12Cd", "rovena.ini.zzzzzz"})
        write(stale, "[GUI]\nhalf");
    write("rovena.ini.bak", "the user's own copy");
    write("notes.txt", "kept");
    write("elsewhere", "the target of a link");
    // This link and the folder below have names of the temporary form, so only their kind keeps
    // them from being removed.
    ASSERT_EQ(symlink(path("elsewhere").c_str(), path("rovena.ini.Link01").c_str()), 0);
    ASSERT_EQ(g_mkdir(path("rovena.ini.Dir001").c_str(), 0700), 0);

    EXPECT_EQ(remove_stale_temporaries(path("rovena.ini").c_str()), 2);
    std::vector<std::string> left = names("");
    // Sorted by bytes, so the capitals of "Dir001" and "Link01" come before "bak".
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"elsewhere", "notes.txt", "rovena.ini", "rovena.ini.Dir001",
                                        "rovena.ini.Link01", "rovena.ini.bak"}));
    EXPECT_EQ(read("elsewhere"), "the target of a link");
    // A folder that does not exist counts as nothing removed, not as an error.
    EXPECT_EQ(remove_stale_temporaries(path("missing/rovena.ini").c_str()), 0);
}

} // namespace
