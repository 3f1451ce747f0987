// The preferences saved as the user goes, and a save that fails at quit or in the background.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "harness.h"
#include "prefs/autosave.h"
#include "prefs_helpers.h"

namespace {

using namespace prefs_test;

// Includes the set-id and sticky bits. A missing file gives -1, which equals no mode, so a check
// of the mode also fails when nothing was saved.
int mode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Does what changing an option in the settings leads to. The values are keyed without the leading
// dash and the changed names with it: "-sound.volume" is stored as "sound.volume" and marked as
// "-sound.volume". The copies belong to the tables afterwards.
void set_emulator_option(App& app, const char* name, const char* value) {
    g_hash_table_replace(app.gui()->option_values, g_strdup(name + 1), g_strdup(value));
    g_hash_table_add(app.gui()->changed_options, g_strdup(name));
}

// The preferences folder made a plain file: no save can create the file inside.
void block_prefs_folder() {
    std::string folder = Sandbox::config_dir() + "/rovena";
    // Works only on an empty folder, so block before anything has been saved. If the folder holds
    // files it stays, and the write that follows fails the assertion.
    rmdir(folder.c_str());
    ASSERT_TRUE(g_file_set_contents(folder.c_str(), "not a folder", -1, nullptr));
}

void unblock_prefs_folder() {
    // Leaves neither file nor folder, so the next save has to make the folder itself.
    unlink((Sandbox::config_dir() + "/rovena").c_str());
}

// Waits beyond the next comparison and any write it starts.
void wait_past_a_comparison(App& app) {
    // The monotonic clock counts microseconds and the interval milliseconds, hence the factor of
    // 1000. The extra 500 ms lets the comparison happen before the wait ends.
    gint64 until = g_get_monotonic_time() + gint64(kAutosaveIntervalMs + 500) * 1000;
    run_until([&] { return g_get_monotonic_time() > until; }, kAutosaveIntervalMs + 1000);
    // A write started by that comparison may still be going on; without this wait, a check that
    // nothing was written could come too early.
    run_until([&] { return !prefs_autosave_writing(app.gui()); });
    flush_events();
}

TEST(PrefsAutosave, AChangeIsSavedAboutASecondLaterWithoutQuitting) {
    Sandbox box;
    box.prepare_emulator_files();
    App app;
    ASSERT_EQ(app.status(), 0);
    // Nothing changed: nothing written.
    wait_past_a_comparison(app);
    EXPECT_FALSE(g_file_test(box.prefs_file().c_str(), G_FILE_TEST_EXISTS));

    set_emulator_option(app, "-sound.volume", "42");
    gint64 changed = g_get_monotonic_time();
    // The wait is longer than the limit checked next, so a slow save is reported as late and not
    // as missing.
    ASSERT_TRUE(run_until([&] { return contains(read_path(box.prefs_file()), "-sound.volume=42"); },
                          3 * kAutosaveIntervalMs));
    EXPECT_LT(g_get_monotonic_time() - changed, gint64(2 * kAutosaveIntervalMs) * 1000);
    EXPECT_EQ(mode_of(box.prefs_file()), 0600);

    // A second change replaces the first; a GUI setting counts as much as an option.
    set_emulator_option(app, "-sound.volume", "43");
    gtk_button_clicked(GTK_BUTTON(app.settings_widget("rbhide")));
    ASSERT_TRUE(run_until(
        [&] {
            std::string text = read_path(box.prefs_file());
            // Both must be in the file at the same moment, which shows that one save doesn't drop
            // what the other change set.
            return contains(text, "-sound.volume=43") && contains(text, "ActionLaunch=2");
        },
        3 * kAutosaveIntervalMs));

    // A copy an earlier program left when it was killed in the middle of a write goes at the
    // next save.
    const std::string stale = box.prefs_file() + ".Ab12Cd";
    ASSERT_TRUE(g_file_set_contents(stale.c_str(), "[GUI]\nhalf", -1, nullptr));
    // Quitting saves too, and that save clears the leftover beside the preferences.
    EXPECT_EQ(app.quit(), 0);
    EXPECT_FALSE(g_file_test(stale.c_str(), G_FILE_TEST_EXISTS));
}

TEST(PrefsAutosave, AFailedBackgroundSaveIsToldAndTriedAgainAtTheNextChange) {
    Sandbox box;
    box.prepare_emulator_files();
    App app;
    ASSERT_EQ(app.status(), 0);
    block_prefs_folder();
    set_emulator_option(app, "-sound.volume", "42");
    const std::string failed = "Параметры не сохранены: ";
    ASSERT_TRUE(
        run_until([&] { return contains(app.frontend_log(), failed); }, 3 * kAutosaveIntervalMs));
    // The status bar puts a space before its text, hence the one extra character compared.
    EXPECT_EQ(app.status_text("sbname").compare(0, failed.size() + 1, " " + failed), 0)
        << app.status_text("sbname");

    // The same state is not written again and again; the failure is told once.
    unblock_prefs_folder();
    // The cause is gone, yet nothing may be written: the state that failed is tried again only
    // when something changes.
    wait_past_a_comparison(app);
    EXPECT_FALSE(g_file_test(box.prefs_file().c_str(), G_FILE_TEST_EXISTS));
    std::string log = app.frontend_log();
    // The first and the last occurrence are the same, so the message is in the log exactly once.
    EXPECT_EQ(log.find(failed), log.rfind(failed));

    // A value other than the failed 42 makes a new state, which is saved. The recovery is logged,
    // and the status bar goes back to its usual text.
    set_emulator_option(app, "-sound.volume", "44");
    ASSERT_TRUE(run_until([&] { return contains(read_path(box.prefs_file()), "-sound.volume=44"); },
                          3 * kAutosaveIntervalMs));
    ASSERT_TRUE(run_until([&] { return contains(app.frontend_log(), "Параметры сохранены.\n"); }));
    EXPECT_EQ(app.status_text("sbname"), " Выбранная игра: не выбрана");
    EXPECT_EQ(app.quit(), 0);
}

TEST(PrefsAutosave, AFailedSaveAtQuitAsksRetryOrQuitWithoutSaving) {
    // The cause is mended in both cases, so only the button pressed decides whether the option
    // reaches the disk.
    struct Case {
        const char* answer;
        bool saved;
    } cases[] = {{"Повторить", true}, {"Выйти без сохранения", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Sandbox box;
        box.prepare_emulator_files();
        App app;
        ASSERT_EQ(app.status(), 0);
        block_prefs_folder();
        set_emulator_option(app, "-sound.volume", "42");
        std::vector<std::string> buttons;
        DialogAnswerer user;
        user.then([&](GtkDialog* dialog) {
            GtkWidget* area = gtk_dialog_get_action_area(dialog);
            GtkWidget* pressed = nullptr;
            for (GtkWidget* button : children_of(area)) {
                buttons.push_back(gtk_button_get_label(GTK_BUTTON(button)));
                if (buttons.back() == c.answer)
                    pressed = button;
            }
            // The user mends the cause before trying again.
            unblock_prefs_folder();
            // Inside the callback this leaves only the callback; the labels gathered so far are
            // still compared below.
            ASSERT_NE(pressed, nullptr);
            gtk_button_clicked(GTK_BUTTON(pressed));
        });
        // By the time of quitting, the failure must also be told on stderr, where it can be read
        // after the window is gone.
        testing::internal::CaptureStderr();
        EXPECT_EQ(app.quit(), 0);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(user.texts().size(), 1u);
        const std::string failed = "Параметры не сохранены: ";
        EXPECT_EQ(user.texts()[0].compare(0, failed.size(), failed), 0) << user.texts()[0];
        EXPECT_TRUE(contains(err, "Параметры не сохранены: ")) << err;
        // Sorted because the order of buttons in a dialog can depend on GTK's settings.
        std::sort(buttons.begin(), buttons.end());
        EXPECT_EQ(buttons, (std::vector<std::string>{"Выйти без сохранения", "Повторить"}));
        EXPECT_EQ(contains(read_path(box.prefs_file()), "-sound.volume=42"), c.saved);
    }
}

TEST(PrefsAutosave, ClosingTheFailedSaveQuestionKeepsTheProgramRunning) {
    Sandbox box;
    box.prepare_emulator_files();
    App app;
    ASSERT_EQ(app.status(), 0);
    block_prefs_folder();
    DialogAnswerer user;
    user.close();
    testing::internal::CaptureStderr();
    // Called directly, since app.quit() is for a run that really ends. Here the quit is called off
    // and the front-end must still be whole.
    quit(nullptr, app.gui());
    // Ends the capture; the expected failure message is dropped so that it doesn't clutter the
    // test's output.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(user.answered(), 1);
    EXPECT_NE(app.gui()->main_builder, nullptr); // nothing released: the window stays
    unblock_prefs_folder();
    EXPECT_EQ(app.quit(), 0);
    // No option was changed in this test, so the file shows that quitting saves even when the
    // background comparison has nothing to write.
    EXPECT_TRUE(g_file_test(box.prefs_file().c_str(), G_FILE_TEST_EXISTS));
}

} // namespace
