#include <SDL_main.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/gui_state.h"
#include "shell/start_args.h"
#include "shell/startup.h"

int SDL_main(int argc, char* argv[]) {
    // GTK takes its own options (--display…) without opening the display; what follows "--"
    // is a file name, never one of its options.
    int split = 1;
    while (split < argc && std::string(argv[split]) != "--")
        ++split;
    std::vector<char*> head(argv, argv + split);
    head.push_back(nullptr);
    int head_count = split;
    char** head_args = head.data();
    gtk_parse_args(&head_count, &head_args);
    std::vector<std::string> args(head_args + 1, head_args + head_count);
    args.insert(args.end(), argv + split, argv + argc);
    g_autofree gchar* cwd = g_get_current_dir();
    const StartArgs start = read_start_args(args, cwd);
    switch (start.action) {
    case StartArgs::Action::help:
        fputs(kStartHelp, stdout);
        return 0;
    case StartArgs::Action::version:
        fputs(kStartVersion, stdout);
        return 0;
    case StartArgs::Action::fail:
        // Nothing has been read or written yet: the preferences stay as they were.
        fprintf(stderr, "rovena: %s\nСправка: rovena --help\n", start.error.c_str());
        return 2;
    case StartArgs::Action::run:
        break;
    }

    GuiState gui;
    int status = start_up(&gui, &head_count, &head_args, embedded_documents());
    if (status != 0)
        return status;
    present_main_window(&gui);
    if (!start.file.empty())
        open_start_file(&gui, start.file.c_str());
    return run_main_loop();
}

int main(int argc, char* argv[]) {
    return SDL_main(argc, argv);
}
