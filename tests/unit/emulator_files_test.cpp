/*
 * Checks how the emulator's folders are chosen and how its program is run and its output read
 * back, mostly with real files, links and child processes in a temporary folder. A run writes to
 * stdout.txt in the given folder; the first line of such a file is read under a limit, and the
 * file's time is compared with the program's to see an upgrade. What lies at these paths may be a
 * link, a FIFO or a folder, so each kind has its case. Children started directly by a test must be
 * waited for before their output is compared.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bounded_file.h"
#include "platform/emulator_files.h"
#include "temp_dir.h"

namespace {

struct HomeCase {
    const char* folder;
    // Passed in as a plain value, so the choice can be checked for folders that need not exist and
    // without depending on who runs the test.
    bool writable;
    const char* env; // $MEDNAFEN_HOME
    const char* home;
};

// A relative setting is joined to the home, an absolute one is taken as it is, and an empty or
// null one falls back to the default name in the third argument.
TEST(EmulatorFolders, AFolderSettingIsAbsoluteOrBelowTheHome) {
    EXPECT_EQ(emulator_folder_setting("/h", "pgconfig", "x"), "/h/pgconfig");
    EXPECT_EQ(emulator_folder_setting("/h", "/elsewhere", "x"), "/elsewhere");
    EXPECT_EQ(emulator_folder_setting("/h", "", "firmware"), "/h/firmware");
    EXPECT_EQ(emulator_folder_setting("/h", nullptr, "firmware"), "/h/firmware");
}

// The order of choice is the emulator's own folder if it is writable and not a system one, then
// the variable if it is set and not empty, then .mednafen in the user's home. The second row shows
// that a usable folder wins even over a set variable.
TEST(EmulatorHome, IsTheEmulatorsFolderOnlyWhenItIsTheUsersOwn) {
    const HomeCase cases[] = {
        {"/home/ann/emu", true, nullptr, "/home/ann/emu"},
        {"/home/ann/emu", true, "/home/ann/mh", "/home/ann/emu"},
        {"/home/ann/ro", false, nullptr, "/home/ann/.mednafen"},
        {"/home/ann/ro", false, "", "/home/ann/.mednafen"},
        {"/home/ann/ro", false, "/home/ann/mh", "/home/ann/mh"},
        // Root may write everywhere: a system folder is never the home.
        {"/usr/games", true, nullptr, "/home/ann/.mednafen"},
        {"/usr/local/bin", true, "/srv/mh", "/srv/mh"},
        {"/opt/mednafen", true, nullptr, "/home/ann/.mednafen"},
        {"/snap/bin", true, nullptr, "/home/ann/.mednafen"},
        {"/bin", true, nullptr, "/home/ann/.mednafen"},
        {"/sbin", true, nullptr, "/home/ann/.mednafen"},
        {"/usrlocal/emu", true, nullptr, "/usrlocal/emu"}, // a name that only starts alike
        {"/optimum", true, nullptr, "/optimum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.writable ? " writable" : " read-only"));
        gchar* home = choose_emulator_home(c.folder, c.writable, c.env, "/home/ann");
        EXPECT_STREQ(home, c.home);
        g_free(home);
    }
}

using HomeFolder = TempDir;

TEST_F(HomeFolder, IsCreatedPrivateOrReportedWithItsReason) {
    // The parent folder "new" does not exist yet either, so the call has to create both levels.
    std::string home = path("new/.mednafen");
    GError* error = nullptr;
    ASSERT_TRUE(ensure_emulator_home(home.c_str(), &error));
    struct stat st;
    ASSERT_EQ(stat(home.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The folder is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(ensure_emulator_home(home.c_str(), nullptr)); // there already

    write("file", "x");
    EXPECT_FALSE(ensure_emulator_home(path("file").c_str(), &error));
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->message, g_strerror(ENOTDIR));
    // Clearing also sets the pointer back to null, which GLib requires before the same variable
    // can take another error.
    g_clear_error(&error);
    // Here a regular file stands where a parent folder is needed, so creation fails one level
    // higher.
    EXPECT_FALSE(ensure_emulator_home(path("file/below").c_str(), &error));
    ASSERT_NE(error, nullptr);
    g_clear_error(&error);
}

using OutputFiles = TempDir;

TEST_F(OutputFiles, OnlyTheFirstLineOfARegularFileIsRead) {
    write("out.txt", "Starting Mednafen 1.29.0\nrest\n");
    gchar* line = read_first_line(path("out.txt").c_str(), 4096);
    // The line feed is kept in the result, so a caller that compares the line has to allow for it.
    EXPECT_STREQ(line, "Starting Mednafen 1.29.0\n");
    g_free(line);

    // A huge file costs no more than the limit.
    int fd = open(path("big.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "Starting", 8), 8);
    ASSERT_EQ(ftruncate(fd, off_t(1) << 30), 0); // 1 GB of NULs without a line feed
    close(fd);
    line = read_first_line(path("big.txt").c_str(), 4096);
    ASSERT_NE(line, nullptr);
    // The NULs after the eight written bytes end the string there, however many bytes were read.
    EXPECT_EQ(strlen(line), 8u);
    g_free(line);

    // Not regular files: no read, and no blocking on a FIFO that nobody writes.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink(path("out.txt").c_str(), path("link").c_str()), 0);
    g_mkdir(path("folder").c_str(), 0700);
    for (const char* name : {"fifo", "link", "folder", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_first_line(path(name).c_str(), 4096), nullptr);
        if (std::string(name) != "link") { // whole files follow links
            EXPECT_EQ(read_regular_file(path(name).c_str(), 4096, nullptr), nullptr);
        }
    }
}

TEST_F(OutputFiles, WholeFilesFollowLinksAndStayWithinTheLimit) {
    // The length is given explicitly because of the NUL in the middle; without it the string would
    // end after the first line.
    write("cfg", std::string("a 1\n\0b 2\n", 9));
    ASSERT_EQ(symlink(path("cfg").c_str(), path("link").c_str()), 0);
    gsize length = 0;
    gchar* text = read_regular_file(path("link").c_str(), 100, &length);
    ASSERT_NE(text, nullptr);
    // All nine bytes are reported, so a caller has to use this length and not strlen, which would
    // stop at 4.
    EXPECT_EQ(length, 9u);
    g_free(text);
    // A file of nine bytes over a limit of eight is refused as a whole, not cut to fit.
    EXPECT_EQ(read_regular_file(path("cfg").c_str(), 8, nullptr), nullptr);
}

TEST_F(OutputFiles, APlantedLinkIsReplacedAndItsTargetLeftAlone) {
    write("target", "precious\n");
    ASSERT_EQ(symlink(path("target").c_str(), path("stdout.txt").c_str()), 0);
    const char* argv[] = {"/bin/echo", "hello", nullptr};
    GPid pid;
    bool replaced = false;
    ASSERT_TRUE(spawn_emulator(argv, root_.c_str(), &pid, &replaced, nullptr));
    int status;
    // The child writes the file on its own time, so its content is certain only after it has
    // ended.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(replaced);
    // Had the output been opened through the link, this file would now hold "hello".
    EXPECT_EQ(read("target"), "precious\n");
    struct stat st;
    ASSERT_EQ(lstat(path("stdout.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read("stdout.txt"), "hello\n");

    // A regular file is simply truncated, a FIFO replaced, a folder refused.
    ASSERT_TRUE(spawn_emulator(argv, root_.c_str(), &pid, &replaced, nullptr));
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The variable was still true from the run before, so the call has to set it in both cases.
    EXPECT_FALSE(replaced);
    // A single "hello" shows that the old content was dropped and not added to.
    EXPECT_EQ(read("stdout.txt"), "hello\n");
    ASSERT_EQ(unlink(path("stdout.txt").c_str()), 0);
    ASSERT_EQ(mkfifo(path("stdout.txt").c_str(), 0600), 0);
    ASSERT_TRUE(spawn_emulator(argv, root_.c_str(), &pid, &replaced, nullptr));
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(replaced);
    EXPECT_EQ(read("stdout.txt"), "hello\n");
    ASSERT_EQ(unlink(path("stdout.txt").c_str()), 0);
    g_mkdir(path("stdout.txt").c_str(), 0700);
    GError* error = nullptr;
    EXPECT_FALSE(spawn_emulator(argv, root_.c_str(), &pid, &replaced, &error));
    EXPECT_NE(error, nullptr);
    g_clear_error(&error);
}

TEST_F(OutputFiles, AFirstRunThatNeverEndsIsEnded) {
    // An emulator that ignores SIGTERM needs the SIGKILL too.
    write("mednafen", "#!/bin/sh\ntrap '' TERM\necho $$ > \"$MEDNAFEN_HOME/pid\"\necho started\n"
                      "while :; do sleep 1; done\n");
    // The script is started by its path, so it needs the execute permission.
    chmod(path("mednafen").c_str(), 0755);
    gint64 start = g_get_monotonic_time();
    EXPECT_EQ(run_emulator_once(path("mednafen").c_str(), root_.c_str(), 200, nullptr),
              FirstRun::timed_out);
    EXPECT_LT(g_get_monotonic_time() - start, gint64(30) * G_USEC_PER_SEC);
    // What the program printed before it was stopped is still there to be read.
    EXPECT_EQ(read("stdout.txt"), "started\n");
    // Gone, not left running unseen: killed and reaped.
    pid_t pid = pid_t(atoi(read("pid").c_str()));
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only tests whether the process exists. A killed child that
    // nobody has waited for would still be found, so ESRCH shows that it was reaped as well.
    EXPECT_NE(kill(pid, 0), 0);
    EXPECT_EQ(errno, ESRCH);

    // The exit code 255 still counts as ended: the result tells how the run finished, not whether
    // the emulator was content.
    write("quick", "#!/bin/sh\necho Starting Mednafen 1.29.0\nexit 255\n");
    chmod(path("quick").c_str(), 0755);
    EXPECT_EQ(run_emulator_once(path("quick").c_str(), root_.c_str(), 10000, nullptr),
              FirstRun::ended);
    EXPECT_EQ(read("stdout.txt"), "Starting Mednafen 1.29.0\n");
    EXPECT_EQ(run_emulator_once(path("absent").c_str(), root_.c_str(), 10000, nullptr),
              FirstRun::not_started);
}

TEST_F(HomeFolder, AFolderThatIsALinkIntoASystemFolderIsNoHome) {
    // Only root may write to /usr/bin, so this catches the fault only when run as root, as CI
    // does; for a user the folder is no home anyway.
    ASSERT_EQ(symlink("/usr/bin", path("emu").c_str()), 0);
    ASSERT_EQ(symlink(path("emu").c_str(), path("emu2").c_str()), 0); // a link to the link
    // The variable belongs to the whole process, so it is removed at the end to keep it from later
    // tests.
    g_setenv("MEDNAFEN_HOME", path("mh").c_str(), TRUE);
    for (const char* folder : {"emu", "emu2"}) {
        SCOPED_TRACE(folder);
        g_autofree gchar* home = emulator_home_of(path(folder).c_str());
        EXPECT_EQ(home, path("mh"));
    }
    g_mkdir(path("own").c_str(), 0700);
    ASSERT_EQ(symlink(path("own").c_str(), path("to_own").c_str()), 0);
    g_autofree gchar* own = emulator_home_of(path("to_own").c_str());
    // The link is followed only to judge the folder; the home keeps the path as it was given, not
    // the target's.
    EXPECT_EQ(own, path("to_own"));
    g_unsetenv("MEDNAFEN_HOME");
}

TEST_F(OutputFiles, AnUpgradeAFewHundredMillisecondsLaterInTheSameSecondIsSeen) {
    write("mednafen", "");
    write("stdout.txt", "");
    // Sets access and modification time alike. The assertion inside leaves only this lambda when
    // it fails, not the test.
    auto set_time = [this](const char* name, time_t sec, long nsec) {
        struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
    };
    // Seconds and nanoseconds have to be compared together: in the fourth row the program is newer
    // by one nanosecond although its nanosecond part is 0 against 999999999.
    const struct {
        time_t bin_sec;
        long bin_nsec;
        time_t out_sec;
        long out_nsec;
        bool newer;
    } cases[] = {
        {1700000000, 700000000, 1700000000, 300000000, true},  // same second, 0.4 s later
        {1700000000, 300000000, 1700000000, 700000000, false}, // same second, earlier
        {1700000000, 500000000, 1700000000, 500000000, false}, // the same instant
        {1700000001, 0, 1700000000, 999999999, true},
        {1699999999, 999999999, 1700000000, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bin_sec) + "." + std::to_string(c.bin_nsec));
        set_time("mednafen", c.bin_sec, c.bin_nsec);
        set_time("stdout.txt", c.out_sec, c.out_nsec);
        EXPECT_EQ(modified_after(path("mednafen").c_str(), path("stdout.txt").c_str()), c.newer);
    }
    // With nothing to compare against, the answer is no.
    EXPECT_FALSE(modified_after(path("mednafen").c_str(), path("missing").c_str()));
}

TEST(EmulatorEnd, ASignalIsNamedInTheText) {
    int status = 0;
    pid_t child = fork();
    if (child == 0) {
        // A handler set in the parent is inherited across fork; the default action makes sure that
        // the signal really ends the child.
        signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(emulator_end_signal(status), SIGSEGV);
    // A child ended by a signal has no exit code of its own, so 1 stands in for it and the signal
    // must be asked for separately.
    EXPECT_EQ(emulator_exit_code(status), 1);
    g_autofree gchar* text = signal_end_text(emulator_end_signal(status));
    // The description in brackets comes from the system and can vary with the locale, so the
    // expected text is built with the same call.
    EXPECT_EQ(std::string(text),
              "Mednafen завершился по сигналу 11 (" + std::string(strsignal(SIGSEGV)) + ").");

    child = fork();
    if (child == 0)
        _exit(3);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Zero means that no signal ended the child, and then the exit code is the child's own.
    EXPECT_EQ(emulator_end_signal(status), 0);
    EXPECT_EQ(emulator_exit_code(status), 3);
}

} // namespace
