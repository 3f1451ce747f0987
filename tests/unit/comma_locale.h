// A Russian numeric locale for tests, made with localedef into a temporary folder when the
// system has none installed: its decimal separator is ",". The set-up installs what localedef
// needs, so a locale that cannot be made is a fault of the machine, named by failure().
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
        if (dir == nullptr) {
            failure_ = "no temporary folder for the locale could be made";
            return;
        }
        dir_ = dir;
        g_free(dir);
        std::string out = dir_ + "/ru_RU.UTF-8";
        const gchar* argv[] = {"localedef", "-i", "ru_RU", "-f", "UTF-8", out.c_str(), nullptr};
        gint status = -1;
        gchar* errors = nullptr;
        GError* error = nullptr;
        const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                                      nullptr, nullptr, nullptr, &errors, &status, &error);
        const std::string said = errors != nullptr ? errors : "";
        g_free(errors);
        if (!ran || status != 0) {
            failure_ = std::string(kSetUpFault) + "; localedef -i ru_RU -f UTF-8 " +
                       (ran ? "failed: " + said : std::string("could not run: ") + error->message);
            if (error != nullptr)
                g_error_free(error);
            return;
        }
        g_setenv("LOCPATH", dir_.c_str(), TRUE);
        if (!try_locale())
            failure_ = std::string(kSetUpFault) + "; the locale localedef made has no \",\"";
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
    // Why the locale is not active: a fault of the machine's set-up, not of the program.
    const std::string& failure() const { return failure_; }

  private:
    static constexpr const char* kSetUpFault =
        "set-up fault: ru_RU.UTF-8 is not installed and cannot be made (scripts/setup.sh "
        "installs the package \"locales\" with its definitions)";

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
    std::string failure_;
    bool active_ = false;
};
