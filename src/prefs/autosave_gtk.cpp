#include "prefs/autosave.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "input/input_dialog.h"
#include "launch/log.h"
#include "library/library.h"
#include "prefs/prefs.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"

struct PrefsAutosave {
    GuiState* gui = nullptr;
    guint timer = 0;
    guint signal_sources[3] = {0, 0, 0};
    std::string saved;  // what the file holds, or the state at start-up
    std::string failed; // what the last write could not store; tried again once it changes
    bool failing = false;

    // The write under way. The thread reads `writing` and sets `write_ok` and `write_error`;
    // the main thread looks at them only after joining it.
    GThread* thread = nullptr;
    std::string writing;
    bool write_ok = false;
    std::string write_error;
};

namespace {

const int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

const char kStatusContext[] = "rovena-prefs-save";

guint status_context(GuiState* gui) {
    return gtk_statusbar_get_context_id(GTK_STATUSBAR(gui->game_statusbar), kStatusContext);
}

std::string current_text(GuiState* gui) {
    gsize length = 0;
    g_autofree gchar* text = prefs_file_text(gui, &length);
    return text != nullptr ? std::string(text, length) : std::string();
}

// A failed write is told once, until a write succeeds again; the status bar keeps saying it.
void note_result(PrefsAutosave* save) {
    GuiState* gui = save->gui;
    if (save->write_ok) {
        save->saved = save->writing;
        save->failed.clear();
        if (save->failing) {
            gtk_statusbar_pop(GTK_STATUSBAR(gui->game_statusbar), status_context(gui));
            print_log("Параметры сохранены.\n", kFrontendLog, gui);
        }
        save->failing = false;
    } else {
        save->failed = save->writing;
        g_autofree gchar* reason = g_utf8_make_valid(save->write_error.c_str(), -1);
        if (!save->failing) {
            g_autofree gchar* line = g_strdup_printf("Параметры не сохранены: %s\n", reason);
            print_log(line, kFrontendLog, gui);
        }
        GtkStatusbar* bar = GTK_STATUSBAR(gui->game_statusbar);
        guint context = status_context(gui);
        // One message of this context at a time: the last failure's.
        if (save->failing)
            gtk_statusbar_pop(bar, context);
        g_autofree gchar* status = g_strdup_printf(" Параметры не сохранены: %s", reason);
        gtk_statusbar_push(bar, context, status);
        save->failing = true;
    }
    save->writing.clear();
}

void join_write(PrefsAutosave* save) {
    if (save->thread == nullptr)
        return;
    g_thread_join(save->thread);
    save->thread = nullptr;
}

gpointer write_in_background(gpointer data) {
    PrefsAutosave* save = static_cast<PrefsAutosave*>(data);
    g_autoptr(GError) error = nullptr;
    save->write_ok = write_prefs_text(save->writing.data(), save->writing.size(), &error);
    save->write_error = error != nullptr ? error->message : "";
    // The result is taken on the main thread; the record outlives the thread (it is joined
    // before the record goes).
    g_idle_add(
        [](gpointer data) -> gboolean {
            PrefsAutosave* save = static_cast<PrefsAutosave*>(data);
            if (save->thread != nullptr) {
                join_write(save);
                note_result(save);
            }
            return G_SOURCE_REMOVE;
        },
        save);
    return nullptr;
}

gboolean compare_with_saved(gpointer data) {
    PrefsAutosave* save = static_cast<PrefsAutosave*>(data);
    if (save->thread != nullptr)
        return G_SOURCE_CONTINUE; // looked at again on the next turn
    std::string text = current_text(save->gui);
    if (text.empty() || text == save->saved || (save->failing && text == save->failed))
        return G_SOURCE_CONTINUE;
    save->writing = std::move(text);
    save->thread = g_thread_new("rovena-prefs", write_in_background, save);
    return G_SOURCE_CONTINUE;
}

// A session ended from outside: whatever is on screen is saved, and the program ends normally.
// It ends at once, from whatever loop is turning (a dialog's included).
gboolean end_on_signal(gpointer data) {
    GuiState* gui = static_cast<GuiState*>(data);
    release_input(gui);
    // No thread of the program may still run while the process ends.
    release_folder_walks(gui);
    if (gui->prefs_autosave != nullptr)
        join_write(gui->prefs_autosave.get());
    g_autoptr(GError) error = nullptr;
    if (!save_prefs(gui, &error)) {
        fprintf(stderr, "Параметры не сохранены: %s\n", error->message);
        fflush(stderr);
    }
    fputs("Выходим из Rovena...\n", stdout);
    fflush(stdout);
    exit(0);
    return G_SOURCE_REMOVE;
}

enum SaveAnswer { kRetry = 1, kQuitUnsaved = 2 };

int ask_after_failed_save(GuiState* gui, const char* reason) {
    g_autofree gchar* shown = g_utf8_make_valid(reason, -1);
    GtkWidget* dialog =
        gtk_message_dialog_new(GTK_WINDOW(gui->main_window), GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                               GTK_BUTTONS_NONE, "Параметры не сохранены: %s", shown);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Выйти без сохранения", kQuitUnsaved, "Повторить",
                           kRetry, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kRetry);
    gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return answer;
}

} // namespace

void start_prefs_autosave(GuiState* gui) {
    if (gui->prefs_autosave != nullptr)
        return;
    std::unique_ptr<PrefsAutosave, PrefsAutosaveDeleter> save(new PrefsAutosave);
    save->gui = gui;
    save->saved = current_text(gui);
    save->timer = g_timeout_add(kAutosaveIntervalMs, compare_with_saved, save.get());
    for (size_t i = 0; i < G_N_ELEMENTS(kEndSignals); ++i)
        save->signal_sources[i] = g_unix_signal_add(kEndSignals[i], end_on_signal, gui);
    gui->prefs_autosave = std::move(save);
}

bool save_prefs_at_quit(GuiState* gui) {
    if (gui->prefs_autosave != nullptr)
        join_write(gui->prefs_autosave.get());
    for (;;) {
        g_autoptr(GError) error = nullptr;
        if (save_prefs(gui, &error))
            return true;
        fprintf(stderr, "Параметры не сохранены: %s\n", error->message);
        fflush(stderr);
        int answer = ask_after_failed_save(gui, error->message);
        if (answer == kQuitUnsaved)
            return true;
        if (answer != kRetry)
            return false;
    }
}

void PrefsAutosaveDeleter::operator()(PrefsAutosave* save) const {
    if (save->timer != 0)
        g_source_remove(save->timer);
    for (guint source : save->signal_sources)
        if (source != 0)
            g_source_remove(source);
    join_write(save);
    // The result of a write just joined may still wait in an idle source that holds the record.
    while (g_idle_remove_by_data(save)) {
    }
    delete save;
}

void stop_prefs_autosave(GuiState* gui) {
    gui->prefs_autosave.reset();
}

bool prefs_autosave_writing(GuiState* gui) {
    return gui->prefs_autosave != nullptr && gui->prefs_autosave->thread != nullptr;
}
