// A stand-in for the emulator, for tests and the demo. It behaves as the front-end relies on the
// emulator to behave, and can be told to misbehave through "standin.ctl" in its home folder:
//   version=<first line>   instead of "Starting Mednafen 0.9.48"; a version of 1 or more
//                          makes it keep "mednafen.cfg" instead of "mednafen-09x.cfg", as 1.x does
//   cfg=<file>             on a run without arguments, write this file of its own folder as
//                          the configuration (a real default one, e.g.
//                          "mednafen.cfg-1.29.0-default") instead of its fixture
//   print=<text>           more output; "\n" in it starts a new line
//   no_cfg=1               do not create the configuration on a run without arguments
//   sleep_ms=<n>           wait before ending
//   exit=<n>               end with this status
//   signal=<n>             end by this signal
//   ignore_term=1          ignore SIGTERM (only SIGKILL ends it)
// Home is $MEDNAFEN_HOME, else the folder it was started from. Each run appends its arguments
// to "standin-runs.txt" (a line "--- run" and then one argument a line) and writes the last
// run's arguments alone into "standin-args.txt", and its process id into "standin-pid.txt". Like
// every real version, a run without arguments ends with 255 unless told otherwise.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string own_folder(const char* argv0) {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        return folder_of(std::string(buf, size_t(n)));
    return folder_of(argv0);
}

std::map<std::string, std::string> read_control(const std::string& home) {
    std::map<std::string, std::string> control;
    std::ifstream in(home + "/standin.ctl");
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            control[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return control;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void record_arguments(const std::string& home, int argc, char** argv) {
    std::ofstream runs(home + "/standin-runs.txt", std::ios::app);
    std::ofstream last(home + "/standin-args.txt", std::ios::trunc);
    runs << "--- run\n";
    for (int i = 1; i < argc; ++i) {
        runs << argv[i] << '\n';
        last << argv[i] << '\n';
    }
}

// Saves the options it was given, as the emulator keeps its settings after a run.
void save_given_options(const std::string& cfg_path, int argc, char** argv) {
    std::map<std::string, std::string> given;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-' && arg != "-connect" && i + 1 < argc - 1) {
            given[arg.substr(1)] = argv[i + 1];
            ++i;
        }
    }
    std::ifstream in(cfg_path);
    if (!in)
        return;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        auto space = line.find(' ');
        std::string name = line.substr(0, space);
        auto it = given.find(name);
        if (!line.empty() && line[0] != ';' && it != given.end()) {
            line = name + " " + it->second;
            given.erase(it);
        }
        lines.push_back(line);
    }
    in.close();
    for (auto& [name, value] : given)
        lines.push_back(name + " " + value);
    std::ofstream out(cfg_path, std::ios::trunc);
    for (auto& l : lines)
        out << l << '\n';
}

} // namespace

int main(int argc, char** argv) {
    const char* env_home = getenv("MEDNAFEN_HOME");
    std::string home = env_home && *env_home ? env_home : folder_of(argv[0]);
    auto control = read_control(home);
    if (control["ignore_term"] == "1")
        signal(SIGTERM, SIG_IGN);
    std::ofstream(home + "/standin-pid.txt", std::ios::trunc) << getpid() << '\n';
    std::string version =
        control.count("version") ? control["version"] : "Starting Mednafen 0.9.48";
    std::string number = version.substr(version.rfind(' ') + 1);
    bool modern = !number.empty() && number[0] >= '1' && number[0] <= '9';
    std::string cfg_path = home + (modern ? "/mednafen.cfg" : "/mednafen-09x.cfg");
    std::cout << version << '\n';
    record_arguments(home, argc, argv);

    if (argc == 1) {
        std::cout << "Initializing...\nConfiguration file: " << cfg_path << '\n';
        if (control["no_cfg"] != "1" && control.count("cfg")) {
            std::ifstream fixture(own_folder(argv[0]) + "/" + control["cfg"]);
            std::ofstream cfg(cfg_path, std::ios::trunc);
            cfg << fixture.rdbuf();
        } else if (control["no_cfg"] != "1") {
            std::ifstream fixture(own_folder(argv[0]) + "/mednafen-09x.cfg.fixture");
            std::ofstream cfg(cfg_path, std::ios::trunc);
            cfg << ";VERSION 0.9.48\n;Stand-in configuration\n\n" << fixture.rdbuf();
        }
    } else {
        std::cout << "Loading " << argv[argc - 1] << "...\n";
    }
    if (control.count("print"))
        std::cout << unescape(control["print"]);
    std::cout.flush();

    if (control.count("sleep_ms"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(control["sleep_ms"])));
    if (control.count("signal")) {
        // The default action, even where a sanitizer of the test build catches the signal.
        int sig = std::stoi(control["signal"]);
        std::signal(sig, SIG_DFL);
        raise(sig);
    }
    // Like the emulator, it keeps its settings when a game session ends.
    if (argc > 1)
        save_given_options(cfg_path, argc, argv);
    if (control.count("exit"))
        return std::stoi(control["exit"]);
    return argc == 1 ? 255 : 0;
}
