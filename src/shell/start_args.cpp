/*
 * Turns the command line into one StartArgs. read_start_args walks the arguments once, stopping at
 * the first help, version or unknown option, and judges the collected file names only after that
 * walk. A sole name is made absolute, then file_problem checks it on disk, an empty text meaning
 * it can be opened. Nothing is printed here: errors go back in the result.
 */
#include "shell/start_args.h"

#include <glib.h>
#include <unistd.h>

#include "platform/bounded_file.h"

const char kStartHelp[] =
    "Использование: rovena [ПАРАМЕТР] [[--] ФАЙЛ]\n"
    "Оболочка эмулятора Mednafen. С файлом игры показывает его папку, выбирает его\n"
    "и запускает игру.\n"
    "\n"
    "  --help      показать эту справку и выйти\n"
    "  --version   показать версию и выйти\n"
    "  --          дальше только имя файла (для имён, начинающихся с «-»)\n"
    "\n"
    "Параметры GTK+ (например, --display=ДИСПЛЕЙ) тоже принимаются.\n";

const char kStartVersion[] = "Rovena QEL 0.9\n";

namespace {

StartArgs failed(const std::string& error) {
    StartArgs result;
    result.action = StartArgs::Action::fail;
    result.error = error;
    return result;
}

std::string shown(const std::string& path) {
    // For messages only: bytes that are not valid text come out replaced, so the result may not
    // name the file any more.
    g_autofree gchar* text = g_filename_display_name(path.c_str());
    return text;
}

// Why `path` cannot be opened as a game, or "".
std::string file_problem(const std::string& path) {
    switch (path_kind(path.c_str())) {
    case PathKind::missing:
        return "файл «" + shown(path) + "» не найден";
    case PathKind::folder:
        return "«" + shown(path) + "» — папка, а не файл игры";
    case PathKind::other:
        return "«" + shown(path) + "» — не обычный файл";
    case PathKind::file:
        break;
    }
    struct stat st;
    // The kind tells nothing about permission, so a trial opening decides.
    const int fd = open_regular_file(path.c_str(), true, &st);
    if (fd < 0)
        return "файл «" + shown(path) + "» нельзя прочитать";
    close(fd);
    return "";
}

} // namespace

StartArgs read_start_args(const std::vector<std::string>& args, const char* cwd) {
    StartArgs result;
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--help") {
            // Returns before the files are counted: `a b --help` shows the help, while `--bad
            // --help` fails at `--bad`.
            result.action = StartArgs::Action::help;
            return result;
        } else if (options && arg == "--version") {
            result.action = StartArgs::Action::version;
            return result;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            g_autofree gchar* text = g_utf8_make_valid(arg.c_str(), -1);
            return failed(std::string("неизвестный параметр «") + text +
                          "» (файл, имя которого начинается с «-», указывается после «--»)");
        } else {
            // A lone "-" lands here too, and so does a second "--".
            files.push_back(arg);
        }
    }
    if (files.size() > 1)
        return failed("можно указать только один файл игры");
    if (files.empty())
        return result;
    // Made absolute, "" would become `cwd` itself and be reported as a folder.
    if (files[0].empty())
        return failed("пустое имя файла");
    // "../b.cue" with `cwd` /home/u/a gives /home/u/b.cue; symbolic links are not resolved.
    g_autofree gchar* absolute = g_canonicalize_filename(files[0].c_str(), cwd);
    std::string problem = file_problem(absolute);
    if (!problem.empty())
        return failed(problem);
    result.file = absolute;
    return result;
}
