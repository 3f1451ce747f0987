// Start-up with the emulator versions Linux users have, and with what a previous run or a
// hostile user may have left in the emulator's home.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>
#include <string>

#include "harness.h"

namespace {

// Prepares a sandbox with a control text for the emulator and files in its home, starts the
// program, and then checks the status, the number of emulator runs, the log and the files left
// behind. The sandbox and its files have to be ready before App is constructed, because start-up
// reads them. Between them the tests cover the choice of configuration file, the decision to run
// the emulator again, refused versions, a run that hangs, and odd output files.
const char kVersionError[] =
    "Ошибка: Версия Mednafen'а не совместима.\nВам нужна версия 0.9.39.1 или выше.\n";
const char k129[] = "version=Starting Mednafen 1.29.0\ncfg=mednafen.cfg-1.29.0-default\n";

// Peak resident memory of this process so far, in kB.
long peak_memory_kb() {
    // Finds the VmHWM line and skips its six-character label; stol passes over the blanks and
    // stops at the unit. Gives -1 when there is no such line.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Sets both access and modification time. A failed ASSERT leaves only this helper, and the calling
// test continues.
void make_old(const std::string& path) {
    struct utimbuf times = {946684800, 946684800}; // 2000-01-01
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

TEST(EmulatorVersions, A1xEmulatorIsReadFromItsOwnConfigurationFile) {
    Sandbox box;
    box.write_control(k129);
    // 1.x leaves the 0.9.x file behind after importing it; it is not what counts.
    box.write_file("emu/mednafen-09x.cfg", ";VERSION 0.9.48\nsound.volume 77\nvideo.driver sdl\n");
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_EQ(box.emulator_runs(), 1);
    EXPECT_EQ(app.gui()->emulator_series, EmulatorSeries::v1x);
    EXPECT_STREQ(app.gui()->emulator_home, box.emu_dir().c_str());
    EXPECT_STREQ(app.gui()->cfg_path, (box.emu_dir() + "/mednafen.cfg").c_str());
    // rfind at position 0 yields 0 only if the log begins with this text, so the order of the
    // first messages is checked as well.
    EXPECT_EQ(app.frontend_log().rfind("Запускается Rovena QEL 0.9\nНайден файл конфигурации "
                                       "Mednafen 1.x.\nОбнаружена версия: Mednafen 1.29.0",
                                       0),
              0u)
        << app.frontend_log();
    EXPECT_EQ(app.status_text("sbversion"), "Mednafen 1.29.0");
    EXPECT_STREQ(app.value("video.driver"), "default");
    // The 0.9.x file above says 77, so reading the wrong file would show here.
    EXPECT_STREQ(app.value("sound.volume"), "100");
    EXPECT_STREQ(app.value("command.exit"), "keyboard 0x0 69 || keyboard 0x0 41");
}

TEST(EmulatorVersions, AnUpgradedEmulatorRunsOnceAgain) {
    Sandbox box;
    box.prepare_emulator_files(); // what 0.9.48 left
    {
        // The inner block destroys the first App before the second one is made in the same
        // sandbox.
        App app;
        ASSERT_EQ(app.status(), 0);
        EXPECT_EQ(box.emulator_runs(), 0); // nothing new: not run
    }
    // The executable is now newer than its last output, and it is 1.29.
    box.write_control(k129);
    // Only the age of the output file is changed, so that the executable counts as newer; the
    // first start ran nothing, hence the total of 1 below.
    make_old(box.emu_dir() + "/stdout.txt");
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_EQ(box.emulator_runs(), 1);
    EXPECT_EQ(app.gui()->emulator_series, EmulatorSeries::v1x);
    EXPECT_EQ(app.status_text("sbversion"), "Mednafen 1.29.0");
}

TEST(EmulatorVersions, AnUnusableVersionIsTheErrorWhateverFilesLieThere) {
    for (const char* control :
         {"version=Starting Mednafen 1.20.0\n", "version=Starting Mednafen 1.20.0\nno_cfg=1\n",
          "version=Starting Mednafen 1.x\n"}) {
        SCOPED_TRACE(control);
        Sandbox box;
        box.write_control(control);
        // Both configuration files are present in each round, so finding one must not hide the
        // version error.
        box.write_file("emu/mednafen-09x.cfg", "video.fs 0\n");
        box.write_file("emu/mednafen.cfg", "video.fs 0\n");
        FailedStart start = start_closing_errors();
        EXPECT_EQ(start.status, 1);
        EXPECT_EQ(start.dialogs, std::vector<std::string>{kVersionError});
    }
}

TEST(EmulatorVersions, AFirstRunThatNeverEndsIsStoppedAndStartUpGoesOn) {
    Sandbox box;
    box.write_control("sleep_ms=600000\n");
    // Must be set before App is constructed, since the wait happens during start-up. The limit is
    // raised directly afterwards, ahead of the assertions, so a failure cannot leave the short one
    // to later tests.
    set_first_run_limit(300);
    App app;
    set_first_run_limit(10000);
    ASSERT_EQ(app.status(), 0); // it had written its files before it hung
    EXPECT_NE(app.frontend_log().find("Mednafen не завершился вовремя и был остановлен.\n"),
              std::string::npos);
    EXPECT_EQ(app.status_text("sbversion"), "Mednafen 0.9.48");
}

TEST(EmulatorVersions, WhatStandsAtTheOutputFileCannotHangOrRedirectTheFirstRun) {
    {
        SCOPED_TRACE("FIFO");
        Sandbox box;
        // Opening a FIFO normally blocks until its other end is opened, so a plain open of this
        // path could wait forever.
        ASSERT_EQ(mkfifo((box.emu_dir() + "/stdout.txt").c_str(), 0600), 0);
        App app;
        ASSERT_EQ(app.status(), 0);
        EXPECT_EQ(box.emulator_runs(), 1);
        EXPECT_NE(app.frontend_log().find("не был обычным файлом: вместо него создан новый файл."),
                  std::string::npos);
    }
    {
        SCOPED_TRACE("planted link");
        Sandbox box;
        box.write_file("precious.txt", "keep me\n");
        ASSERT_EQ(symlink((box.root() + "/precious.txt").c_str(),
                          (box.emu_dir() + "/stdout.txt").c_str()),
                  0);
        App app;
        ASSERT_EQ(app.status(), 0);
        // Writing through the link would have changed this file.
        EXPECT_EQ(box.read_file("precious.txt"), "keep me\n");
        struct stat st;
        // lstat looks at the path itself; stat would follow a remaining link and report the
        // regular file behind it.
        ASSERT_EQ(lstat((box.emu_dir() + "/stdout.txt").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_NE(app.frontend_log().find("не был обычным файлом: вместо него создан новый файл."),
                  std::string::npos);
    }
}

TEST(EmulatorVersions, AHugeLeftoverOutputFileCostsNoMemory) {
    Sandbox box;
    box.prepare_emulator_files();
    std::string out = box.emu_dir() + "/stdout.txt";
    // Extends the file to 1073741824 bytes; the added part reads as zeros and normally takes no
    // disk space.
    ASSERT_EQ(truncate(out.c_str(), off_t(1) << 30), 0); // the first line stays, then 1 GB
    long before = peak_memory_kb();
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_EQ(box.emulator_runs(), 0);
    EXPECT_EQ(app.status_text("sbversion"), "Mednafen 0.9.48");
    // The peak never falls, so the difference is what start-up added to it. The limit is 262144
    // kB, a quarter of the file's size, which loading the file whole would exceed.
    EXPECT_LT(peak_memory_kb() - before, 256 * 1024);
}

} // namespace
