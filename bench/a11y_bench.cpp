// The cost of accessibility: a switch to each system page, in the real front-end with GTK's
// accessibility modules loaded (gail, atk-bridge), first with no assistive technology listening
// and then with an AT-SPI client connected that listens to every object, window and focus event,
// as a screen reader does. Each switch is timed from the selection of the system's row until the
// main loop is idle with the page drawn. Target: the median of every page with the client under
// one 60 Hz frame (16.7 ms).
// It runs itself inside a private D-Bus session (dbus-run-session), where the accessibility bus
// is started on demand. Run under a display: xvfb-run -a build/bench/a11y_bench
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "shell/gui_state.h"
#include "shell/startup.h"

using namespace bench; // the shared pieces: clock, medians, idle wait, sandbox

namespace {

constexpr int kRounds = 5;
constexpr double kFrameMs = 1000.0 / 60;

// The client: registers for every event a screen reader follows, says so, and then only
// receives them (each event reaching it has been sent by the front-end's bridge), counting them;
// SIGUSR1 has it print the count so far.
const char kClient[] = R"(import signal
import pyatspi
received = 0
def note(event):
    global received
    received += 1
def tell(signum, frame):
    print(received, flush=True)
signal.signal(signal.SIGUSR1, tell)
pyatspi.Registry.registerEventListener(note, "object:", "window:", "focus:")
print("ready", flush=True)
pyatspi.Registry.start()
)";

struct System {
    std::string id, name;
    std::vector<double> plain_ms, client_ms;
};

std::vector<System> systems_of(GuiState* gui) {
    std::vector<System> out;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(gui->system_view));
    GtkTreeIter iter;
    for (bool more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        gchar* name = nullptr;
        gchar* id = nullptr;
        gtk_tree_model_get(model, &iter, 0, &name, 1, &id, -1);
        if (id != nullptr)
            out.push_back({id, name != nullptr ? name : id, {}, {}});
        g_free(name);
        g_free(id);
    }
    return out;
}

// Selects the system's row as a click does and returns the milliseconds until idle.
double switch_to(GuiState* gui, const std::string& id) {
    GtkTreeView* view = GTK_TREE_VIEW(gui->system_view);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    GtkTreeIter iter;
    for (bool more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        gchar* row_id = nullptr;
        gtk_tree_model_get(model, &iter, 1, &row_id, -1);
        bool found = row_id != nullptr && id == row_id;
        g_free(row_id);
        if (found)
            break;
    }
    double start = now();
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &iter);
    run_until_idle();
    return (now() - start) * 1000;
}

// Every page once, in the list's order and then backwards, `rounds` times.
void time_switches(GuiState* gui, std::vector<System>& systems, bool client) {
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < systems.size(); ++i) {
            System& one = systems[round % 2 == 0 ? i : systems.size() - 1 - i];
            double ms = switch_to(gui, one.id);
            (client ? one.client_ms : one.plain_ms).push_back(ms);
        }
    }
}

// Keeps the main loop turning for a while (the bridge hears of the client's listeners there).
void spin(double seconds) {
    double until = now() + seconds;
    while (now() < until) {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        g_usleep(2000);
    }
}

// One line of the client's output, without its end.
std::string read_line(int output) {
    std::string said;
    char c;
    while (read(output, &c, 1) == 1 && c != '\n')
        said += c;
    return said;
}

// How many events the client has received, once those still on their way have reached it.
long events_received(pid_t client, int output) {
    spin(0.3);
    if (kill(client, SIGUSR1) != 0)
        return -1;
    return atol(read_line(output).c_str());
}

// Starts the client; returns its process id once it says it is ready, or -1. Its output stays
// open (in `output`) while it runs, as it would end on writing to a closed pipe.
pid_t start_client(const std::string& script, int* output) {
    int out[2];
    if (pipe(out) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl("/usr/bin/python3", "python3", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    *output = out[0];
    if (pid < 0 || read_line(out[0]) != "ready") {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    return pid;
}

// True while the process runs.
bool running(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

int inside_session(int argc, char** argv) {
    Sandbox box;
    if (!box.ready())
        return 2;
    std::string first_run = "MEDNAFEN_HOME='" + box.emu + "' '" + box.emu + "/mednafen' > '" +
                            box.emu + "/stdout.txt' 2>&1";
    if (system(first_run.c_str()) == -1)
        return 2;
    std::string script = box.root + "/client.py";
    if (!g_file_set_contents(script.c_str(), kClient, -1, nullptr))
        return 2;

    g_setenv("GTK_MODULES", "gail:atk-bridge", TRUE);
    g_unsetenv("NO_AT_BRIDGE");
    GuiState gui;
    if (start_up(&gui, &argc, &argv, embedded_documents()) != 0)
        return 2;
    present_main_window(&gui);
    run_until_idle();
    // The systems' tab of the main window is open, as the user has it when choosing systems.
    gtk_notebook_set_current_page(
        GTK_NOTEBOOK(gtk_builder_get_object(gui.main_builder, "notebook1")), 2);
    run_until_idle();
    std::vector<System> systems = systems_of(&gui);
    if (systems.empty())
        return 2;
    for (System& one : systems) // warm-up: every page built and shown once
        switch_to(&gui, one.id);

    time_switches(&gui, systems, false);
    int client_output = -1;
    pid_t client = start_client(script, &client_output);
    if (client < 0) {
        fprintf(stderr, "the AT-SPI client did not start\n");
        return 2;
    }
    spin(1.0);
    for (System& one : systems) // the client's first sight of each page
        switch_to(&gui, one.id);
    const long events_before = events_received(client, client_output);
    time_switches(&gui, systems, true);
    const long events_after = events_received(client, client_output);
    bool client_stayed = running(client);
    kill(client, SIGTERM);
    waitpid(client, nullptr, 0);
    close(client_output);
    if (!client_stayed) {
        fprintf(stderr, "the AT-SPI client ended before the measurement did\n");
        return 2;
    }

    std::vector<double> all_plain, all_client;
    double worst = 0;
    std::string worst_id;
    printf("system page switch, median of %d (ms): without a client, with an AT-SPI client\n",
           kRounds);
    for (const System& one : systems) {
        double plain = median(one.plain_ms), with = median(one.client_ms);
        all_plain.insert(all_plain.end(), one.plain_ms.begin(), one.plain_ms.end());
        all_client.insert(all_client.end(), one.client_ms.begin(), one.client_ms.end());
        printf("  %-12s %6.1f %6.1f\n", one.id.c_str(), plain, with);
        if (with > worst) {
            worst = with;
            worst_id = one.id;
        }
    }
    printf("all pages: %.1f ms without, %.1f ms with the client; slowest page with it: %s %.1f ms"
           "  (target < %.1f)\n",
           median(all_plain), median(all_client), worst_id.c_str(), worst, kFrameMs);
    if (events_before >= 0 && events_after >= events_before)
        printf("events the client received: %.0f a switch\n",
               double(events_after - events_before) / (kRounds * systems.size()));
    bool met = worst < kFrameMs;
    printf("%s\n", met ? "target met" : "TARGET MISSED");
    fflush(stdout);
    gtk_widget_destroy(gui.main_window);
    release_state(&gui);
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "--inside") == 0) {
        // Out of GTK's sight: it would take the argument for a file name.
        argv[1] = argv[0];
        return inside_session(argc - 1, argv + 1);
    }
    g_autofree gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    execlp("dbus-run-session", "dbus-run-session", "--", self, "--inside",
           static_cast<char*>(nullptr));
    perror("dbus-run-session");
    return 2;
}
