#include <glib/gstdio.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "harness.h"
#include "launch/launch.h"
#include "settings_helpers.h"
#include "shell/handlers.h"

namespace {

const char kNotFoundQuestion[] =
    "Предупреждение: \"mednafen\" не найден в текущей папке.\nХотите выбрать файл вручную?\n";
const char kNotFound[] = "Ошибка: \"mednafen\" не найден.\n";
// Has no newline of its own: it is compared bare with a dialog's secondary text, while the checks
// of standard output append one.
const char kInstallHint[] =
    "Установите эмулятор командой: sudo apt-get install --no-install-recommends mednafen";
const char kVersionError[] =
    "Ошибка: Версия Mednafen'а не совместима.\nВам нужна версия 0.9.39.1 или выше.\n";
const char kNoCfg[] = "Ошибка: Файл конфигурации Mednafen'а не найден.\n";

// Takes the bytes unformatted, so spaces and newlines survive. A file that cannot be opened gives
// an empty string rather than an error; a caller that needs contents has to check for that itself.
std::string read_all(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StartUp, NormalStartLogsTheVersionAndFillsTheStatusBars) {
    Sandbox box;
    box.prepare_emulator_files();
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_EQ(box.emulator_runs(), 0); // both files were there
    EXPECT_EQ(app.frontend_log(), "Запускается Rovena QEL 0.9\nНайден файл конфигурации "
                                  "Mednafen 09x.\nОбнаружена версия: Mednafen 0.9.48\n"
                                  "-----------------------------------------\n");
    EXPECT_EQ(app.status_text("sbversion"), "Mednafen 0.9.48");
    // GTK returns a newly allocated copy. EXPECT_STREQ does not leave the test on failure, so the
    // g_free is reached either way.
    gchar* tip = gtk_widget_get_tooltip_text(app.main_widget("sbversion"));
    EXPECT_STREQ(tip, box.emulator().c_str());
    g_free(tip);
    EXPECT_EQ(app.status_text("sbname"), " Выбранная игра: не выбрана");
    EXPECT_EQ(app.status_text("sbnumber"), " Игр в списке: 0");
    EXPECT_STREQ(app.gui()->bin_path, box.emulator().c_str());
    EXPECT_STREQ(app.gui()->cfg_path, (box.emu_dir() + "/mednafen-09x.cfg").c_str());
    EXPECT_FALSE(gtk_widget_get_visible(app.main_widget("-video.disable_composition")));
    EXPECT_FALSE(gtk_notebook_get_show_tabs(GTK_NOTEBOOK(app.gui()->global_notebook)));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(app.gui()->prefs_dialog)),
              GTK_WINDOW(app.gui()->main_window));
    ASSERT_NE(app.gui()->app_icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(app.gui()->app_icon), 48);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(app.gui()->app_icon));
    EXPECT_EQ(gtk_window_get_icon(GTK_WINDOW(app.gui()->main_window)), app.gui()->app_icon);
    EXPECT_STREQ(app.value("qtrecord.w_double_size"), "1"); // the configuration was read
    // Filling the widgets from the configuration must not count as the user changing options.
    EXPECT_TRUE(app.changed_list().empty());
    app.show();
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(app.gui()->main_window)), app.gui()->game_view);
}

// Start-up needs both the saved output, for the version, and the configuration; with either gone
// it runs the emulator once to have them written. An empty name skips the preparation, which
// leaves both to that one run.
TEST(StartUp, RunsTheEmulatorOnceWhenEitherFileIsMissing) {
    for (const char* missing : {"stdout.txt", "mednafen-09x.cfg", ""}) {
        SCOPED_TRACE(missing);
        Sandbox box;
        if (*missing) {
            box.prepare_emulator_files();
            unlink((box.emu_dir() + "/" + missing).c_str());
        }
        App app;
        ASSERT_EQ(app.status(), 0);
        EXPECT_EQ(box.emulator_runs(), 1);
        EXPECT_TRUE(box.last_arguments().empty()); // run without arguments
        EXPECT_TRUE(box.exists("emu/mednafen-09x.cfg"));
    }
}

// Each place gets a block of its own, so that one Sandbox is gone before the next is set up and no
// emulator carries over.
TEST(StartUp, FindsTheEmulatorInTheCurrentFolderBesideTheProgramAndInPath) {
    {
        Sandbox box; // in PATH
        App app;
        EXPECT_EQ(app.status(), 0);
        EXPECT_STREQ(app.gui()->bin_path, box.emulator().c_str());
    }
    {
        Sandbox box; // in the current folder, not in PATH
        box.no_emulator();
        std::string here = box.root() + "/mednafen";
        ASSERT_EQ(symlink(STANDIN_DIR "/mednafen", here.c_str()), 0);
        App app;
        EXPECT_EQ(app.status(), 0);
        EXPECT_STREQ(app.gui()->bin_path, here.c_str());
    }
    {
        Sandbox box; // beside the program itself wins over PATH
        // The program's code runs inside the test binary, so the folder beside the program is the
        // one /proc/self/exe leads to.
        gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
        gchar* own = g_path_get_dirname(exe);
        std::string beside = std::string(own) + "/mednafen";
        g_free(exe);
        g_free(own);
        ASSERT_EQ(symlink(STANDIN_DIR "/mednafen", beside.c_str()), 0);
        App app;
        // This link lies outside the sandbox and would win over PATH in later tests too, so it
        // goes as soon as start-up is over. bin_path is compared as text and does not need the
        // link to exist.
        unlink(beside.c_str());
        EXPECT_EQ(app.status(), 0);
        EXPECT_STREQ(app.gui()->bin_path, beside.c_str());
        // Its files are kept in its own folder, here the stand-in's build folder.
        unlink(STANDIN_DIR "/standin-runs.txt");
        unlink(STANDIN_DIR "/standin-args.txt");
        unlink(STANDIN_DIR "/stdout.txt");
        unlink(STANDIN_DIR "/mednafen-09x.cfg");
    }
}

TEST(StartUp, AsksForTheEmulatorWhenNoneIsFound) {
    struct Case {
        const char* name;
        // Queues the answers in the order the dialogs will come up; the string is the path to
        // pick.
        std::function<void(DialogAnswerer&, const std::string&)> user;
        int status;
        int dialogs;
    };
    const Case cases[] = {
        {"answers no",
         [](DialogAnswerer& d, const std::string&) {
             d.respond(GTK_RESPONSE_NO).respond(GTK_RESPONSE_CLOSE);
         },
         1, 2},
        {"closes the question, cancels the chooser",
         [](DialogAnswerer& d, const std::string&) {
             // Closing the question is not taken as a no: the chooser still opens, and cancelling
             // that brings the error. That makes three dialogs, against two for a plain no.
             d.close().cancel().respond(GTK_RESPONSE_CLOSE);
         },
         1, 3},
        {"answers yes and picks the emulator",
         [](DialogAnswerer& d, const std::string& path) {
             d.respond(GTK_RESPONSE_YES).choose(path);
         },
         0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        box.no_emulator();
        std::string picked = box.root() + "/elsewhere/mednafen";
        // Written for the sake of its folder: symlink does not create missing parents.
        box.write_file("elsewhere/.keep", "");
        ASSERT_EQ(symlink(STANDIN_DIR "/mednafen", picked.c_str()), 0);
        DialogAnswerer user;
        c.user(user, picked);
        testing::internal::CaptureStdout();
        App app;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(app.status(), c.status);
        EXPECT_EQ(user.answered(), c.dialogs);
        ASSERT_GE(user.texts().size(), 1u);
        EXPECT_EQ(user.texts()[0], kNotFoundQuestion);
        if (c.status == 0) {
            EXPECT_STREQ(app.gui()->bin_path, picked.c_str());
            // The titles count the chooser, so index 1 is the second dialog. The texts leave it
            // out, so the two lists must not be indexed alike.
            EXPECT_EQ(user.titles()[1], "Выберите исполняемый файл Mednafen...");
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(user.texts().back(), kNotFound);
            EXPECT_EQ(out, std::string(kNotFound) + kInstallHint + "\n");
        }
    }
}

// The question and the error say how to install the emulator; the chooser offers the
// executable by name, in the folder where the distribution puts it (or the home without one).
TEST(StartUp, TheMissingEmulatorsDialogsTellHowToInstallIt) {
    Sandbox box;
    box.no_emulator();
    std::vector<std::string> hints;
    std::string filter_name, folder;
    // g_object_get hands over a copy of the string, hence the g_free. A dialog without a secondary
    // text is recorded as an empty hint, so the number of hints still tells how many dialogs were
    // looked at.
    auto secondary = [&hints](GtkDialog* dialog) {
        gchar* text = nullptr;
        g_object_get(dialog, "secondary-text", &text, nullptr);
        hints.push_back(text != nullptr ? text : "");
        g_free(text);
    };
    DialogAnswerer user;
    // The steps run one per dialog, in the order they are added, and each sends the response
    // itself once it has read what it needs from the open dialog.
    user.then([&](GtkDialog* d) {
            secondary(d);
            gtk_dialog_response(d, GTK_RESPONSE_YES);
        })
        .then([&](GtkDialog* d) {
            GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(d));
            filter_name = filter != nullptr ? gtk_file_filter_get_name(filter) : "";
            // GTK 2's chooser takes its folder once the folder's information has been read.
            gchar* current = nullptr;
            // Each string returned here is newly allocated; polling stops at the first one, so
            // there is just one to free. If none arrives, folder stays empty and the comparison at
            // the end fails.
            run_until([&] {
                current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(d));
                return current != nullptr;
            });
            folder = current != nullptr ? current : "";
            g_free(current);
            gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
        })
        .then([&](GtkDialog* d) {
            secondary(d);
            gtk_dialog_response(d, GTK_RESPONSE_CLOSE);
        });
    testing::internal::CaptureStdout();
    App app;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.status(), 1);
    EXPECT_EQ(user.texts(), (std::vector<std::string>{kNotFoundQuestion, kNotFound}));
    EXPECT_EQ(hints, (std::vector<std::string>{kInstallHint, kInstallHint}));
    EXPECT_EQ(filter_name, "Mednafen");
    EXPECT_EQ(folder,
              g_file_test("/usr/games", G_FILE_TEST_IS_DIR) ? "/usr/games" : g_get_home_dir());
    EXPECT_EQ(out, std::string(kNotFound) + kInstallHint + "\n");
}

TEST(StartUp, AStoredEmulatorThatIsGoneLeadsToTheQuestion) {
    // An emulator in PATH is not taken in place of the remembered one: the user is asked.
    struct Case {
        const char* name;
        bool pick;
        int status;
    };
    const Case cases[] = {{"answers no", false, 1}, {"picks one", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        box.prepare_emulator_files();
        std::string folder = Sandbox::config_dir() + "/rovena";
        g_mkdir_with_parents(folder.c_str(), 0700);
        std::string stored = box.root() + "/moved/mednafen";
        ASSERT_TRUE(g_file_set_contents((folder + "/rovena.ini").c_str(),
                                        ("[GUI]\nBin=" + stored + "\n").c_str(), -1, nullptr));
        DialogAnswerer user;
        if (c.pick)
            user.respond(GTK_RESPONSE_YES).choose(box.emulator());
        else
            user.respond(GTK_RESPONSE_NO).respond(GTK_RESPONSE_CLOSE);
        testing::internal::CaptureStdout();
        App app;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(app.status(), c.status);
        // Picking leaves one text, the question's, because the chooser adds none; refusing leaves
        // the question and the error.
        ASSERT_EQ(user.texts().size(), c.pick ? 1u : 2u);
        EXPECT_EQ(user.texts()[0], kNotFoundQuestion);
        if (c.pick) {
            EXPECT_STREQ(app.gui()->bin_path, box.emulator().c_str());
        } else {
            EXPECT_EQ(user.texts()[1], kNotFound);
            EXPECT_EQ(out, std::string(kNotFound) + kInstallHint + "\n");
        }
    }
}

TEST(StartUp, ReportsEachFailureAndEndsWithStatusOne) {
    struct Case {
        const char* name;
        std::function<void(Sandbox&)> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"no configuration even after a run", [](Sandbox& b) { b.write_control("no_cfg=1\n"); },
         kNoCfg},
        {"old version", [](Sandbox& b) { b.write_control("version=Starting Mednafen 0.9.38\n"); },
         kVersionError},
        {"empty output file",
         [](Sandbox& b) {
             b.prepare_emulator_files();
             b.write_file("emu/stdout.txt", "");
         },
         kVersionError},
        {"no space in the first line",
         [](Sandbox& b) {
             b.prepare_emulator_files();
             // The second line is a good version line, but the first is the one that counts, and
             // without a space it yields no version.
             b.write_file("emu/stdout.txt", "Mednafen\nStarting Mednafen 0.9.48\n");
         },
         kVersionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        c.arrange(box);
        FailedStart start = start_closing_errors();
        EXPECT_EQ(start.status, 1);
        EXPECT_EQ(start.dialogs, std::vector<std::string>{c.message});
        EXPECT_EQ(start.out, c.message);
        EXPECT_FALSE(start.window_shown);
        EXPECT_FALSE(g_file_test(box.prefs_file().c_str(), G_FILE_TEST_EXISTS));
    }
}

// These names would block a reader (a FIFO without a writer), read as empty (/dev/null) or not be
// readable as a file at all (a folder). The kind of file has to be reported before any of that,
// and before the emulator is run.
TEST(StartUp, AConfigurationThatIsNoRegularFileIsNamedAtOnce) {
    struct Case {
        const char* name;
        const char* cfg;   // the configuration's name in the home
        bool output_first; // the emulator's output is there, naming its version
        // An ASSERT in here ends only the lambda, so after a failed one the test still goes on to
        // start the program.
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"a FIFO", "mednafen-09x.cfg", true,
         [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a FIFO, no version known yet", "mednafen-09x.cfg", false,
         [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"the 1.x name, no version known yet", "mednafen.cfg", false,
         [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a device", "mednafen-09x.cfg", true,
         [](const std::string& p) { ASSERT_EQ(symlink("/dev/null", p.c_str()), 0); }},
        {"a folder", "mednafen-09x.cfg", true,
         [](const std::string& p) { ASSERT_EQ(g_mkdir(p.c_str(), 0700), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const std::string path = box.emu_dir() + "/" + c.cfg;
        if (c.output_first) {
            box.prepare_emulator_files();
            // mkfifo, symlink and mkdir all fail on a name that exists, so the regular
            // configuration is removed first.
            unlink(path.c_str());
        }
        c.make(path);
        gint64 start_time = g_get_monotonic_time();
        FailedStart start = start_closing_errors();
        EXPECT_LT(g_get_monotonic_time() - start_time, gint64(3) * G_USEC_PER_SEC);
        const std::string message = "Ошибка: " + path + " не является обычным файлом.\n";
        EXPECT_EQ(start.status, 1);
        EXPECT_EQ(start.dialogs, std::vector<std::string>{message});
        EXPECT_EQ(start.out, message);
        // Zero also in the rows without saved output, where start-up would otherwise run the
        // emulator to get it.
        EXPECT_EQ(box.emulator_runs(), 0);
    }
}

// The limit itself is still accepted: 16 * 1024 * 1024 = 16777216 bytes start normally, and one
// byte more, 16777217, is refused.
TEST(StartUp, AConfigurationOverSixteenMegabytesIsRefusedWithItsSize) {
    const struct {
        off_t size;
        bool refused;
    } cases[] = {
        {16 * 1024 * 1024 + 1, true}, {250 * 1024 * 1024, true}, {16 * 1024 * 1024, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Sandbox box;
        box.prepare_emulator_files();
        // The real configuration, padded up to the size (NUL bytes end a line's text).
        const std::string path = box.emu_dir() + "/mednafen-09x.cfg";
        ASSERT_EQ(truncate(path.c_str(), c.size), 0);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        ASSERT_EQ(st.st_size, c.size);
        if (!c.refused) {
            App app;
            EXPECT_EQ(app.status(), 0);
            continue;
        }
        FailedStart start = start_closing_errors();
        // g_format_size counts in powers of 1000, so 250 * 1024 * 1024 = 262144000 bytes come out
        // as about 262.1 MB, not 250. Building the expected text with the same function keeps it
        // independent of the locale.
        g_autofree gchar* size = g_format_size(guint64(c.size));
        const std::string message =
            std::string("Ошибка: Файл конфигурации Mednafen слишком велик (") + size + ").\n";
        EXPECT_EQ(start.status, 1);
        EXPECT_EQ(start.dialogs, std::vector<std::string>{message});
    }
}

TEST(StartUp, ReportsABrokenDocument) {
    UiDocuments good = embedded_documents();
    const char broken[] = "<interface><object class=\"GtkWindow\" id=\"x\"></interface>";
    struct Case {
        UiDocuments docs;
        const char* out;
        bool dialog;
    };
    // One document is broken at a time, so the message shows which of them was being read. A
    // broken main document is reported on standard output alone; for the other two a dialog comes
    // as well.
    const Case cases[] = {
        {{broken, good.system, good.settings},
         "Ошибка при чтении \"rovena glade\" файла!\n",
         false},
        {{good.main, broken, good.settings}, "Ошибка при чтении \"system glade\" файла!\n", true},
        {{good.main, good.system, broken}, "Ошибка при чтении \"settings glade\" файла!\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        Sandbox box;
        // GtkBuilder reports the broken text by its return value; no warning is involved.
        FailedStart start = start_closing_errors(c.docs);
        EXPECT_EQ(start.status, 1);
        EXPECT_EQ(start.out, c.out);
        EXPECT_EQ(start.dialogs,
                  c.dialog ? std::vector<std::string>{c.out} : std::vector<std::string>{});
        EXPECT_EQ(box.emulator_runs(), 0); // nothing was started
    }
}

TEST(StartUp, OutputThatIsNotUtf8IsShownWithoutWarnings) {
    Sandbox box;
    box.prepare_emulator_files();
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. They sit directly after the version,
    // in the part of the line that is shown.
    box.write_file("emu/stdout.txt", "Starting Mednafen 0.9.48\xff\xfe\nrest\n");
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_NE(app.frontend_log().find("Обнаружена версия: Mednafen 0.9.48"), std::string::npos);
    EXPECT_TRUE(g_utf8_validate(app.status_text("sbversion").c_str(), -1, nullptr));
}

TEST(StartUp, ANulByteInTheConfigurationEndsOnlyItsOwnLine) {
    Sandbox box;
    box.prepare_emulator_files();
    // Drops the fixture's own video.fs line, so that the value checked below can come only from
    // the line with the NUL.
    box.set_cfg_line("video.fs", "", true);
    // The length is spelled out because the literal has a NUL inside: 10 characters before it, the
    // NUL, 13 after it and the newline make 25. Without the length the string would end after
    // "video.fs 1".
    const std::string nul_line("video.fs 1\0 and the rest\n", 25);
    box.write_file("emu/mednafen-09x.cfg",
                   nul_line + box.read_file("emu/mednafen-09x.cfg") + "last.line after the nul\n");
    App app;
    ASSERT_EQ(app.status(), 0);
    EXPECT_STREQ(app.value("video.fs"), "1");
    EXPECT_STREQ(app.value("gb.input.builtin.gamepad.select"), "keyboard 305");
    EXPECT_STREQ(app.value("last.line"), "after the nul");
}

TEST(StartUp, PathsWithShellCharactersAreStartedAsTheyAre) {
    Sandbox box;
    box.no_emulator();
    // Holds what a shell would act on: a command substitution, both quotes, a semicolon and
    // spaces. If the path went through one, touch could leave a file named pwned in the current
    // folder, the sandbox's root, which the last check looks for.
    std::string odd = box.root() + "/emu $(touch pwned) ' \"; x";
    g_mkdir_with_parents(odd.c_str(), 0700);
    std::string bin = odd + "/mednafen";
    ASSERT_EQ(symlink(STANDIN_DIR "/mednafen", bin.c_str()), 0);
    g_setenv("PATH", (odd + ":" + g_getenv("PATH")).c_str(), TRUE);
    App app;
    EXPECT_EQ(app.status(), 0);
    EXPECT_STREQ(app.gui()->bin_path, bin.c_str());
    // Nothing was prepared in this folder, so the configuration is there only if the emulator has
    // run from it.
    EXPECT_TRUE(g_file_test((odd + "/mednafen-09x.cfg").c_str(), G_FILE_TEST_IS_REGULAR));
    EXPECT_FALSE(box.exists("pwned"));
}

TEST(Quit, WritesItsLineAndEndsTheLoop) {
    Sandbox box;
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    testing::internal::CaptureStdout();
    const int status = app.quit();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Выходим из Rovena...\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(app.gui()->main_builder, nullptr);
    EXPECT_EQ(app.gui()->bin_path, nullptr);
}

TEST(Quit, LeavesARunningEmulatorRunningWhenAskedToAndSavesThePreferences) {
    Sandbox box;
    box.prepare_emulator_files();
    // Keeps the session going for 1500 ms, which has to outlast the quit and the checks up to the
    // first saved() below.
    box.write_control("sleep_ms=1500\n");
    box.write_file("games/Game.nes", "");
    App app;
    ASSERT_EQ(app.status(), 0);
    app.show();
    // Moves the scale as a user would, which puts -sound.volume among the changed options before
    // the launch.
    settings_test::set_adjustment_value(app.main_widget("-sound.volume"), 37);
    app.gui()->rom_path = g_strdup((box.root() + "/games/Game.nes").c_str());
    play_exec(nullptr, app.gui());
    ASSERT_EQ(app.gui()->executing, 1);
    DialogAnswerer user;
    user.respond(GTK_RESPONSE_NO); // "Mednafen ещё работает. Остановить его?"
    testing::internal::CaptureStdout();
    const int status = app.quit();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Выходим из Rovena...\n");
    EXPECT_EQ(user.answered(), 1);
    EXPECT_EQ(status, 0);
    // Saved as at any quit: the emulator's path, and the option changed before the run, which
    // has not ended and so has not reset the changed ones.
    const std::string prefs = read_all(box.prefs_file());
    EXPECT_NE(prefs.find("\nBin=" + box.emulator() + "\n"), std::string::npos) << prefs;
    const size_t emulator_options = prefs.find("\n[Emulator]\n");
    ASSERT_NE(emulator_options, std::string::npos) << prefs;
    // Taken to the end of the file, so this also proves that the group is the last one and holds
    // just this option.
    EXPECT_EQ(prefs.substr(emulator_options), "\n[Emulator]\n-sound.volume=37\n");
    // The stand-in saves the options it was given when its session ends: it was not stopped.
    auto saved = [&box] {
        return box.read_file("emu/mednafen-09x.cfg").find("\nsound.volume 37\n") !=
               std::string::npos;
    };
    // Together the two checks show a session that was still going after the quit and then ended by
    // itself.
    EXPECT_FALSE(saved());
    EXPECT_TRUE(run_until(saved, 10000));
}

TEST(Documents, EveryHandlerTheyNameIsInTheProgram) {
    std::string list = read_all(HANDLER_LIST);
    ASSERT_FALSE(list.empty());
    size_t start = 0;
    int names = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        // Without a final newline end is npos; the huge count that results is cut off at the end
        // of the list.
        std::string name = list.substr(start, end - start);
        // npos + 1 would wrap to 0 and start the list over for ever, so a last name without a
        // newline ends the loop explicitly.
        start = end == std::string::npos ? list.size() : end + 1;
        if (name.empty())
            continue;
        ++names;
        EXPECT_NE(find_handler(name.c_str()), nullptr) << name;
    }
    EXPECT_GT(names, 10);
}

TEST(StartUp, AnUnexpectedDialogFailsTheTestAtOnceNamingItsText) {
    Sandbox box;
    box.write_control("version=Starting Mednafen 0.9.38\n");
    testing::TestPartResultArray failures;
    gint64 start = g_get_monotonic_time();
    int status = -1;
    {
        // Collects the failures raised in this block instead of letting them fail this test. The
        // block has to close before the checks below, or their own failures would be swallowed
        // too.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        testing::internal::CaptureStdout();
        // Destroyed before the reporter, being declared after it, so a failure raised while it
        // goes down is collected as well.
        App app; // no answerer: nobody expects the version error
        testing::internal::GetCapturedStdout();
        status = app.status();
    }
    EXPECT_LT(g_get_monotonic_time() - start, gint64(5) * G_USEC_PER_SEC);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message())
                  .find(std::string("unexpected dialog at start-up: ") + kVersionError),
              std::string::npos);
}

} // namespace
