// A Russian numeric locale for tests, made with localedef into a temporary folder when the
// system has none installed: its decimal separator is ",".
#pragma once

#include <glib.h>
#include <glib/gstdio.h>

#include <clocale>
#include <string>

class CommaLocale {
  public:
    // Switches LC_NUMERIC to ru_RU.UTF-8; active() tells whether that worked.
    CommaLocale() {
        const char* current = setlocale(LC_NUMERIC, nullptr);
        old_ = current ? current : "C";
        if (try_locale())
            return;
        gchar* dir = g_dir_make_tmp("rovena-locale-XXXXXX", nullptr);
        if (dir == nullptr)
            return;
        dir_ = dir;
        g_free(dir);
        std::string out = dir_ + "/ru_RU.UTF-8";
        const gchar* argv[] = {"localedef", "-i", "ru_RU", "-f", "UTF-8", out.c_str(), nullptr};
        gint status = -1;
        if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                          GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                      G_SPAWN_STDERR_TO_DEV_NULL),
                          nullptr, nullptr, nullptr, nullptr, &status, nullptr) ||
            status != 0)
            return;
        g_setenv("LOCPATH", dir_.c_str(), TRUE);
        try_locale();
    }
    ~CommaLocale() {
        setlocale(LC_NUMERIC, old_.c_str());
        if (dir_.empty())
            return;
        g_unsetenv("LOCPATH");
        remove_tree(dir_);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return active_; }

  private:
    bool try_locale() {
        active_ = setlocale(LC_NUMERIC, "ru_RU.UTF-8") != nullptr &&
                  std::string(localeconv()->decimal_point) == ",";
        if (!active_)
            setlocale(LC_NUMERIC, old_.c_str());
        return active_;
    }
    static void remove_tree(const std::string& path) {
        if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
            while (const char* name = g_dir_read_name(dir)) {
                std::string child = path + "/" + name;
                if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR))
                    remove_tree(child);
                else
                    g_unlink(child.c_str());
            }
            g_dir_close(dir);
        }
        g_rmdir(path.c_str());
    }

    std::string old_;
    std::string dir_;
    bool active_ = false;
};
