// Start-up of the front-end, beside the stand-in emulator whose output and configuration are
// already there (so start-up never runs it). What a user waits for is measured on the whole
// process: from exec of the built program to its main window mapped on the X server, and its
// resident memory once idle, against a bare GTK 2 window program (bare_window) built beside it,
// in alternating rounds, with the stand-in's configuration and with the real default
// configuration of version 1.29. The targets are ratios to the bare window.
// To see where start-up goes, the real start_up() and present_main_window() are also timed in
// this process until the window is mapped and the main loop idle, beside parsing the three
// embedded documents and an empty GtkWindow; the pieces of start-up are timed through link-time
// wrappers of the functions start_up calls (see CMakeLists.txt), so the program itself is
// unchanged. Run under a display: xvfb-run -a build/bench/startup_bench
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "shell/glib_ptr.h"
#include "shell/gui_state.h"
#include "shell/startup.h"

using namespace bench; // the shared pieces: clock, medians, idle wait, sandbox

namespace {

constexpr int kRounds = 7;
constexpr int kExecRounds = 11;
// In-process start-up against parsing the documents alone, shown for where the time goes.
// What a user waits for: the whole process, exec to its main window mapped, against a bare GTK 2
// window program; and the memory the process holds once idle against the same.
constexpr double kTargetExecRatio = 3.0;
constexpr double kTargetMemoryRatio = 1.6;

// Time spent in the wrapped functions since the last reset.
struct Pieces {
    double documents = 0, signals = 0, prefs = 0, emulator_cfg = 0, binding = 0, selection = 0;
    int document_calls = 0, binding_calls = 0, selection_calls = 0;
};
Pieces pieces;

template <typename F> auto timed(double& total, F&& call) {
    double start = now();
    struct Add {
        double& total;
        double start;
        ~Add() { total += now() - start; }
    } add{total, start};
    return call();
}

} // namespace

// Link-time wrappers (ld --wrap): every call start_up makes to these goes through here.
extern "C" {
guint __real_gtk_builder_add_from_string(GtkBuilder*, const gchar*, gsize, GError**);
void __real_gtk_builder_connect_signals_full(GtkBuilder*, GtkBuilderConnectFunc, gpointer);
KeyFilePtr __real__Z10load_prefsP8GuiState(GuiState*);
void __real__Z16load_emu_optionsP9_GKeyFileP8GuiState(GKeyFile*, GuiState*);
gchar* __real__Z7get_cfgPKc14EmulatorSeriesP8GuiState(const char*, EmulatorSeries, GuiState*);
int __real__Z13check_versionPKcP8GuiState(const char*, GuiState*);
int __real__Z8read_cfgP8GuiState(GuiState*);
void __real__Z10set_valuesP11_GtkBuilderP8GuiState(GtkBuilder*, GuiState*);
void __real__Z11select_rowsP8GuiState(GuiState*);

guint __wrap_gtk_builder_add_from_string(GtkBuilder* b, const gchar* text, gsize n, GError** e) {
    ++pieces.document_calls;
    return timed(pieces.documents,
                 [&] { return __real_gtk_builder_add_from_string(b, text, n, e); });
}
void __wrap_gtk_builder_connect_signals_full(GtkBuilder* b, GtkBuilderConnectFunc f,
                                             gpointer data) {
    timed(pieces.signals, [&] { __real_gtk_builder_connect_signals_full(b, f, data); });
}
KeyFilePtr __wrap__Z10load_prefsP8GuiState(GuiState* gui) {
    return timed(pieces.prefs, [&] { return __real__Z10load_prefsP8GuiState(gui); });
}
void __wrap__Z16load_emu_optionsP9_GKeyFileP8GuiState(GKeyFile* prefs, GuiState* gui) {
    timed(pieces.prefs, [&] { __real__Z16load_emu_optionsP9_GKeyFileP8GuiState(prefs, gui); });
}
gchar* __wrap__Z7get_cfgPKc14EmulatorSeriesP8GuiState(const char* home, EmulatorSeries series,
                                                      GuiState* gui) {
    return timed(pieces.emulator_cfg,
                 [&] { return __real__Z7get_cfgPKc14EmulatorSeriesP8GuiState(home, series, gui); });
}
int __wrap__Z13check_versionPKcP8GuiState(const char* text, GuiState* gui) {
    return timed(pieces.emulator_cfg,
                 [&] { return __real__Z13check_versionPKcP8GuiState(text, gui); });
}
int __wrap__Z8read_cfgP8GuiState(GuiState* gui) {
    return timed(pieces.emulator_cfg, [&] { return __real__Z8read_cfgP8GuiState(gui); });
}
void __wrap__Z10set_valuesP11_GtkBuilderP8GuiState(GtkBuilder* builder, GuiState* gui) {
    ++pieces.binding_calls;
    timed(pieces.binding, [&] { __real__Z10set_valuesP11_GtkBuilderP8GuiState(builder, gui); });
}
void __wrap__Z11select_rowsP8GuiState(GuiState* gui) {
    ++pieces.selection_calls;
    timed(pieces.selection, [&] { __real__Z11select_rowsP8GuiState(gui); });
}
}

namespace {

// Watches for the X server's map notification of the window, not only GTK's mapped flag.
bool* watch_map(GtkWidget* window) {
    bool* mapped = new bool(false);
    g_signal_connect_data(
        window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return FALSE;
        }),
        mapped, [](gpointer flag, GClosure*) { delete static_cast<bool*>(flag); },
        GConnectFlags(0));
    return mapped;
}

// Runs until the window is mapped and then until idle; false if it is not mapped in 10 s.
bool run_until_mapped(const bool* mapped) {
    bool late = false;
    guint timer = g_timeout_add(
        10000,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &late);
    while (!*mapped && !late)
        gtk_main_iteration_do(TRUE);
    if (!late)
        g_source_remove(timer);
    run_until_idle();
    return *mapped;
}

struct StartUpRound {
    double total = 0, in_start_up = 0;
    Pieces pieces;
    bool ok = false;
};

StartUpRound time_start_up(int* argc, char*** argv, const UiDocuments& docs) {
    StartUpRound r;
    auto gui = std::make_unique<GuiState>();
    pieces = Pieces();
    double start = now();
    if (start_up(gui.get(), argc, argv, docs) != 0)
        return r;
    r.in_start_up = now() - start;
    r.pieces = pieces;
    const bool* mapped = watch_map(gui->main_window);
    present_main_window(gui.get());
    r.ok = run_until_mapped(mapped);
    r.total = now() - start;
    destroy_windows({gui->main_builder, gui->system_builder, gui->settings_builder});
    release_state(gui.get());
    return r;
}

// Each document's time goes to each[0..2]; returns the three together.
double time_documents(const UiDocuments& docs, std::vector<double>* each, bool* ok) {
    GtkBuilder* builders[3];
    const char* texts[3] = {docs.main, docs.system, docs.settings};
    double start = now();
    for (int i = 0; i < 3; ++i) {
        double begin = now();
        builders[i] = gtk_builder_new();
        *ok = gtk_builder_add_from_string(builders[i], texts[i], -1, nullptr) != 0 && *ok;
        if (each != nullptr)
            each[i].push_back(now() - begin);
    }
    double elapsed = now() - start;
    destroy_windows({builders[0], builders[1], builders[2]});
    for (GtkBuilder* builder : builders)
        g_object_unref(builder);
    return elapsed;
}

double time_empty_window(bool* ok) {
    double start = now();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const bool* mapped = watch_map(window);
    gtk_widget_show(window);
    *ok = run_until_mapped(mapped) && *ok;
    double elapsed = now() - start;
    gtk_widget_destroy(window);
    run_until_idle();
    return elapsed;
}

long window_pid(Display* display, Window window) {
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return pid;
}

// Resident memory of a process, in kB (VmRSS), or -1.
long resident_kb(pid_t pid) {
    g_autofree gchar* path = g_strdup_printf("/proc/%d/status", static_cast<int>(pid));
    g_autofree gchar* text = nullptr;
    if (!g_file_get_contents(path, &text, nullptr, nullptr))
        return -1;
    const char* line = strstr(text, "\nVmRSS:");
    return line != nullptr ? strtol(line + 8, nullptr, 10) : -1;
}

struct ExecRound {
    double seconds = -1; // exec to the first window of the process mapped on the screen
    long idle_kb = -1;   // its resident memory once idle after that
};

// How long after its window is mapped a process is taken to be idle, for its memory.
constexpr int kIdleAfterMapMs = 600;

// Runs a program with `path_first` put in front of PATH (where it finds its emulator).
ExecRound time_exec(const std::vector<std::string>& args, const std::string& path_first) {
    ExecRound r;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return r;
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); // windows may vanish meanwhile

    std::string path = path_first + ":" + (g_getenv("PATH") ? g_getenv("PATH") : "");
    double start = now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("PATH", path.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    while (pid > 0 && now() < start + 20) {
        if (XPending(display) == 0) {
            pollfd fd = {ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect &&
            window_pid(display, event.xmap.window) == pid) {
            r.seconds = now() - start;
            break;
        }
    }
    if (pid > 0 && r.seconds > 0) {
        g_usleep(kIdleAfterMapMs * 1000);
        r.idle_kb = resident_kb(pid);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(display);
    return r;
}

std::string read_text_file(const std::string& path);

// The emulator's first run in `emu`, done here so that no measured start-up runs it; `control`
// tells the stand-in which version to be and which configuration to leave (`cfg` names it).
bool first_emulator_run(const std::string& emu, const std::string& control, const char* cfg) {
    if (!control.empty() &&
        !g_file_set_contents((emu + "/standin.ctl").c_str(), control.c_str(), -1, nullptr))
        return false;
    std::string run =
        "MEDNAFEN_HOME='" + emu + "' '" + emu + "/mednafen' > '" + emu + "/stdout.txt' 2>&1";
    // Without a game it ends with a failure status, as the emulator does: what counts is the
    // configuration it leaves.
    bool ok = system(run.c_str()) != -1 && !read_text_file(emu + "/" + cfg).empty();
    unlink((emu + "/standin-runs.txt").c_str());
    return ok;
}

std::string read_text_file(const std::string& path) {
    gchar* text = nullptr;
    std::string out;
    if (g_file_get_contents(path.c_str(), &text, nullptr, nullptr))
        out = text;
    g_free(text);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    Sandbox box;
    if (!box.ready())
        return 2;
    const std::string& emu = box.emu;
    // A second emulator folder: the stand-in as version 1.29, leaving the real default
    // configuration of that version.
    const std::string emu_1x = box.root + "/emu-1.29";
    g_mkdir_with_parents(emu_1x.c_str(), 0700);
    if (symlink(STANDIN_DIR "/mednafen", (emu_1x + "/mednafen").c_str()) != 0 ||
        !first_emulator_run(emu, "", "mednafen-09x.cfg") ||
        !first_emulator_run(emu_1x,
                            "version=Starting Mednafen 1.29.0\n"
                            "cfg=mednafen.cfg-1.29.0-default\n",
                            "mednafen.cfg")) {
        fprintf(stderr, "the stand-in's first run failed\n");
        return 2;
    }

    gtk_init(&argc, &argv);
    UiDocuments docs = embedded_documents();
    printf("documents: main %zu, system %zu, settings %zu bytes\n", strlen(docs.main),
           strlen(docs.system), strlen(docs.settings));
    fflush(stdout);

    bool ok = true;
    time_start_up(&argc, &argv, docs); // warm-up: fonts, theme, type classes
    time_documents(docs, nullptr, &ok);
    time_empty_window(&ok);

    std::vector<double> totals, in_start_ups, documents, empties, each_document[3];
    std::vector<double> p_docs, p_signals, p_prefs, p_cfg, p_binding, p_selection;
    for (int round = 0; round < kRounds; ++round) {
        StartUpRound r = time_start_up(&argc, &argv, docs);
        // The three documents and the first system's pages; the rest is built when shown.
        ok = ok && r.ok && r.pieces.document_calls == 4 && r.pieces.binding_calls == 2 &&
             r.pieces.selection_calls == 1;
        totals.push_back(r.total);
        in_start_ups.push_back(r.in_start_up);
        p_docs.push_back(r.pieces.documents);
        p_signals.push_back(r.pieces.signals);
        p_prefs.push_back(r.pieces.prefs);
        p_cfg.push_back(r.pieces.emulator_cfg);
        p_binding.push_back(r.pieces.binding);
        p_selection.push_back(r.pieces.selection);
        documents.push_back(time_documents(docs, each_document, &ok));
        empties.push_back(time_empty_window(&ok));
    }
    bool emulator_ran = g_file_test((emu + "/standin-runs.txt").c_str(), G_FILE_TEST_EXISTS);

    // The whole process: the built program with each configuration, and a bare GTK window,
    // alternating, so that all three meet the machine's load alike.
    struct Series {
        const char* name;
        std::vector<std::string> args;
        std::string emu;
        std::vector<double> seconds;
        std::vector<double> kb;
    } series[] = {{"stand-in configuration (0.9.48)", {ROVENA_BIN}, emu, {}, {}},
                  {"real 1.29 configuration", {ROVENA_BIN}, emu_1x, {}, {}},
                  {"bare GTK 2 window (baseline)", {BARE_WINDOW_BIN}, emu, {}, {}},
                  {"the same with a line of text", {BARE_WINDOW_BIN, "--text"}, emu, {}, {}}};
    // A bare window runs after each of the two: a start-up right after the front-end was killed
    // meets an X server still releasing the killed one's windows.
    const int order[] = {0, 2, 1, 3};
    for (int round = 0; round <= kExecRounds; ++round) {
        for (int index : order) {
            Series& one = series[index];
            ExecRound r = time_exec(one.args, one.emu);
            ok = ok && r.seconds > 0 && r.idle_kb > 0;
            if (round == 0)
                continue; // warm-up
            one.seconds.push_back(r.seconds);
            one.kb.push_back(static_cast<double>(r.idle_kb));
        }
    }
    for (const std::string& folder : {emu, emu_1x})
        emulator_ran =
            emulator_ran || g_file_test((folder + "/standin-runs.txt").c_str(), G_FILE_TEST_EXISTS);
    ok = ok && !emulator_ran;

    double total_s = median(totals), docs_s = median(documents), empty_s = median(empties);
    double ratio = total_s / docs_s;
    double ms = 1000;
    printf("start-up to mapped and idle: %7.1f ms (median of %d)\n", total_s * ms, kRounds);
    printf("  documents alone (baseline):  %7.1f ms  ratio %.2f\n", docs_s * ms, ratio);
    printf("    of which main %.1f, system %.1f, settings %.1f ms\n", median(each_document[0]) * ms,
           median(each_document[1]) * ms, median(each_document[2]) * ms);
    printf("  empty window (baseline):     %7.1f ms  ratio %.1f\n", empty_s * ms,
           total_s / empty_s);
    printf("pieces of start-up (medians of each):\n");
    auto piece = [&](const char* name, const std::vector<double>& v) {
        printf("  %-34s %7.1f ms  %4.1f %%\n", name, median(v) * ms, 100 * median(v) / total_s);
    };
    piece("documents (3, first system page)", p_docs);
    piece("signal connection (3 builders)", p_signals);
    piece("preferences file", p_prefs);
    piece("emulator configuration", p_cfg);
    piece("binding (set_values x2)", p_binding);
    piece("first selections (select_rows)", p_selection);
    std::vector<double> rest, shown;
    for (int i = 0; i < kRounds; ++i) {
        rest.push_back(in_start_ups[i] - p_docs[i] - p_signals[i] - p_prefs[i] - p_cfg[i] -
                       p_binding[i] - p_selection[i]);
        shown.push_back(totals[i] - in_start_ups[i]);
    }
    piece("rest of start_up", rest);
    piece("show until mapped and idle", shown);
    const Series& bare = series[2];
    double bare_s = median(bare.seconds), bare_kb = median(bare.kb);
    bool whole_met = true;
    printf("whole process, exec to main window mapped, and resident memory once idle (medians of "
           "%d alternating rounds):\n",
           kExecRounds);
    for (const Series& one : series) {
        double seconds = median(one.seconds), kb = median(one.kb);
        if (&one == &bare) {
            printf("  %-34s %7.1f ms          %6.1f MB\n", one.name, seconds * ms, kb / 1024);
            continue;
        }
        double time_ratio = seconds / bare_s, memory_ratio = kb / bare_kb;
        // The window with text is shown for comparison; only the front-end has targets.
        if (&one != &series[3])
            whole_met =
                whole_met && time_ratio <= kTargetExecRatio && memory_ratio <= kTargetMemoryRatio;
        printf("  %-34s %7.1f ms %4.2f x   %6.1f MB %4.2f x\n", one.name, seconds * ms, time_ratio,
               kb / 1024, memory_ratio);
    }
    printf("  targets: start-up <= %.1f x, memory <= %.1f x the bare window\n", kTargetExecRatio,
           kTargetMemoryRatio);
    if (emulator_ran)
        printf("THE EMULATOR RAN DURING A MEASURED START-UP\n");
    bool met = ok && whole_met;
    printf("%s\n", met ? "target met" : (ok ? "TARGET MISSED" : "MEASUREMENT FAILED"));
    fflush(stdout);
    return met ? 0 : 1;
}
