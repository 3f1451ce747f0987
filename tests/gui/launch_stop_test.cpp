// An emulator that crashes is named, one that hangs can be stopped, and quitting while one runs
// asks what to do with it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "harness.h"
#include "launch/launch.h"

namespace {

const char kEnd[] = "Конец выполнения.\n";

class EmulatorRuns : public testing::Test {
  protected:
    void SetUp() override {
        box_.prepare_emulator_files();
        box_.write_file("games/Game.nes", "");
        app_ = std::make_unique<App>();
        ASSERT_EQ(app_->status(), 0);
        app_->show();
        list_and_select_game(gui(), box_.root() + "/games/Game.nes");
        // Marked by hand, with no widget moved. A run that ends badly must keep this mark, which
        // the crash and stop tests look for afterwards.
        g_hash_table_add(gui()->changed_options, g_strdup("-video.fs"));
    }
    void TearDown() override {
        // app_ can be null here, since the quit test resets it itself. A process still running is
        // stopped and waited for first, so that its end is handled while the record still exists.
        if (app_ && gui()->executing) {
            stop_emulator(gui());
            run_until([this] { return gui()->executing == 0; }, 10000);
        }
        app_.reset();
    }
    GuiState* gui() { return app_->gui(); }
    App& app() { return *app_; }
    GtkWidget* stop_button() { return app().main_widget("stopbutton"); }
    GtkWidget* stop_item() { return app().main_widget("stopmenuitem"); }

    // Launches and waits until the stand-in has said who it is.
    pid_t launch() {
        // The pid file of an earlier launch in the same test would otherwise satisfy the wait
        // below at once, with the id of a process that has ended.
        unlink((box_.emu_dir() + "/standin-pid.txt").c_str());
        gtk_button_clicked(GTK_BUTTON(gui()->play_button));
        EXPECT_EQ(gui()->executing, 1);
        pid_t pid = 0;
        // Text that does not start with a number makes atoi give 0, so the wait goes on until a
        // real id is there. If the wait runs out, 0 is returned. Callers that use the id must
        // therefore check it first, because kill(0, ...) addresses the whole process group of the
        // test.
        run_until([&] {
            pid = pid_t(atoi(box_.read_file("emu/standin-pid.txt").c_str()));
            return pid > 0;
        });
        return pid;
    }
    // Signal 0 delivers nothing and just asks whether the process exists. A child that has ended
    // but was not reaped still exists, so true for a child also means that somebody has waited for
    // it.
    static bool gone(pid_t pid) { return kill(pid, 0) != 0; }
    // The two stop controls differ: when idle the button is hidden, while the menu item stays in
    // place and is greyed out. A failed ASSERT leaves this helper but not the test that called it.
    void expect_running_controls(bool running) {
        ASSERT_NE(stop_button(), nullptr);
        ASSERT_NE(stop_item(), nullptr);
        EXPECT_EQ(bool(gtk_widget_get_visible(stop_button())), running);
        EXPECT_EQ(bool(gtk_widget_get_sensitive(stop_item())), running);
        EXPECT_EQ(bool(gtk_widget_get_sensitive(gui()->play_button)), !running);
    }

    // Declared before app_ so that it is destroyed after it: the App works on files inside the
    // sandbox.
    Sandbox box_;
    std::unique_ptr<App> app_;
};

TEST_F(EmulatorRuns, ACrashIsNamedByItsSignalWithTheOutputsLastErrorLine) {
    const struct {
        const char* control;
        std::string detail; // the secondary text, "" for none
    } cases[] = {
        {"signal=11\nprint=Loading cartridge\\nBad mapper 999\\n",
         "Ошибка Mednafen: Bad mapper 999"},
        {"signal=6\n", "Ошибка Mednafen: Loading " + box_.root() + "/games/Game.nes..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        box_.write_control(c.control);
        // A value that no dialog can give: it tells a dialog that never appeared from one with an
        // empty secondary text.
        std::string detail = "(none)";
        DialogAnswerer user;
        user.then([&](GtkDialog* dialog) {
            // g_object_get hands out a newly allocated copy of the string, which the caller has to
            // free.
            gchar* secondary = nullptr;
            g_object_get(dialog, "secondary-text", &secondary, nullptr);
            detail = secondary != nullptr ? secondary : "";
            g_free(secondary);
            gtk_dialog_response(dialog, GTK_RESPONSE_CLOSE);
        });
        launch();
        ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
        // "signal=" takes up indexes 0 to 6, so index 7 holds the first digit: '1' for 11 and '6'
        // for 6. A new case whose number starts with 1 would be taken for 11.
        int number = c.control[7] == '1' ? 11 : 6;
        // strsignal words its answer by the current locale, so the expected text is built with the
        // same call and not written out.
        std::string text = "Mednafen завершился по сигналу " + std::to_string(number) + " (" +
                           strsignal(number) + ").";
        EXPECT_EQ(user.texts(), std::vector<std::string>{text});
        EXPECT_EQ(detail, c.detail);
        std::string log = app().frontend_log();
        // The dialog splits the message into a main and a secondary text; the log joins both with
        // a space on one line, followed by the closing line.
        std::string tail = "***ОШИБКА***: " + text + " " + c.detail + "\n" + kEnd;
        ASSERT_GE(log.size(), tail.size());
        EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
        EXPECT_TRUE(app().changed("-video.fs")); // a crashed run keeps the changes
        expect_running_controls(false);
    }
}

TEST_F(EmulatorRuns, AHungEmulatorIsStoppedWithSigtermThenSigkill) {
    const struct {
        const char* control;
        bool needs_kill;
    } cases[] = {{"sleep_ms=60000\n", false}, {"sleep_ms=60000\nignore_term=1\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        box_.write_control(c.control);
        pid_t pid = launch();
        ASSERT_GT(pid, 0);
        expect_running_controls(true);
        DialogAnswerer user; // an error dialog would be answered, and counted
        user.respond(GTK_RESPONSE_CLOSE);
        std::string before = app().frontend_log();
        // The monotonic clock counts microseconds, so dividing by 1000 gives milliseconds. The
        // limit of 2900 used below sits a little under the 3 seconds named in the log: a polite
        // end must come sooner, a forced one not before.
        gint64 start = g_get_monotonic_time();
        // Each case goes through another control, so both the menu item and the button are tried.
        if (c.needs_kill)
            gtk_menu_item_activate(GTK_MENU_ITEM(stop_item()));
        else
            gtk_button_clicked(GTK_BUTTON(stop_button()));
        ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
        gint64 took_ms = (g_get_monotonic_time() - start) / 1000;
        EXPECT_TRUE(gone(pid));
        EXPECT_EQ(user.answered(), 0);
        std::string added = app().frontend_log().substr(before.size());
        std::string expected = "Остановка Mednafen: отправлен сигнал SIGTERM.\n";
        if (c.needs_kill)
            expected += "Mednafen не завершился за 3 секунды: отправлен сигнал SIGKILL.\n";
        expected += "Mednafen остановлен.\n";
        expected += kEnd;
        EXPECT_EQ(added, expected);
        if (c.needs_kill)
            EXPECT_GE(took_ms, 2900);
        else
            EXPECT_LT(took_ms, 2900);
        EXPECT_TRUE(app().changed("-video.fs"));
        expect_running_controls(false);
        EXPECT_FALSE(stop_emulator(gui())); // nothing to stop
    }
}

TEST_F(EmulatorRuns, QuittingWhileItRunsAsksWhetherToStopIt) {
    const struct {
        int answer;
        bool stopped;
    } cases[] = {{GTK_RESPONSE_YES, true}, {GTK_RESPONSE_NO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The first pass ended by dropping its App, so the second needs a new one with the game
        // listed and selected again. The sandbox is shared by both passes.
        if (!app_) {
            app_ = std::make_unique<App>();
            ASSERT_EQ(app_->status(), 0);
            list_and_select_game(gui(), box_.root() + "/games/Game.nes");
        }
        box_.write_control("sleep_ms=60000\n");
        pid_t pid = launch();
        ASSERT_GT(pid, 0);
        DialogAnswerer user;
        user.respond(c.answer);
        EXPECT_EQ(app().quit(), 0);
        EXPECT_EQ(user.texts(), std::vector<std::string>{"Mednafen ещё работает. Остановить его?"});
        EXPECT_EQ(gone(pid), c.stopped);
        if (!c.stopped) {
            // Left running, and no longer watched: ended and reaped here.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // Empties the pointer for the next pass, and after the last one tells TearDown that there
        // is no record left to look at.
        app_.reset();
    }
}

TEST_F(EmulatorRuns, ClosingTheQuestionAtQuitKeepsBothRunning) {
    box_.write_control("sleep_ms=60000\n");
    pid_t pid = launch();
    ASSERT_GT(pid, 0);
    DialogAnswerer user;
    user.close();
    // Called directly because the App has to outlive the question. The builder still being there
    // shows that nothing was torn down, and TearDown then stops the process left running.
    quit(nullptr, gui());
    EXPECT_EQ(user.answered(), 1);
    EXPECT_NE(gui()->main_builder, nullptr);
    EXPECT_FALSE(gone(pid));
    EXPECT_EQ(gui()->executing, 1);
}

} // namespace

namespace {

TEST_F(EmulatorRuns, ARelativeGameBeginningWithADashReachesTheEmulatorAbsolute) {
    // A hand-edited preferences file can name a folder relative to the current one.
    box_.write_file("-nes.xscale/x.nes", "");
    list_and_select_game(gui(), "-nes.xscale/x.nes");
    box_.write_control("");
    launch();
    ASSERT_TRUE(run_until([this] { return gui()->executing == 0; }, 10000));
    std::vector<std::string> args = box_.last_arguments();
    ASSERT_FALSE(args.empty());
    // The relative path is resolved against the current folder, expected here to be the sandbox
    // root. Passed as it stands, "-nes.xscale/x.nes" would begin like an option; the absolute form
    // begins with a slash.
    EXPECT_EQ(args.back(), box_.root() + "/-nes.xscale/x.nes");
}

} // namespace
