/*
 * Finds the emulator, settles which folder is its home, and runs it with its output going to a
 * file in that home. The home follows from the executable's folder: emulator_home_of gathers the
 * facts about access rights and links, and choose_emulator_home decides from them alone.
 * spawn_emulator needs that home to exist already, since it opens the output file there before
 * starting the child. run_emulator_once builds on it and reaps the child itself, while other
 * callers must reap theirs and can pass the wait status to the functions at the end.
 */
#include "platform/emulator_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

const char kEmulatorName[] = "mednafen";

gchar* own_folder() {
    g_autofree gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
    return exe ? g_path_get_dirname(exe) : nullptr;
}

gchar* executable_in(const char* folder) {
    if (folder == nullptr)
        return nullptr;
    g_autofree gchar* path = g_build_filename(folder, kEmulatorName, nullptr);
    // Stealing the pointer keeps g_autofree from freeing the path that is handed to the caller.
    return is_executable_file(path) ? static_cast<gchar*>(g_steal_pointer(&path)) : nullptr;
}

} // namespace

std::string emulator_folder_setting(const std::string& home, const char* value,
                                    const char* fallback) {
    const char* folder = value != nullptr && value[0] != '\0' ? value : fallback;
    if (g_path_is_absolute(folder))
        return folder;
    // With home "/home/u/.mednafen" and value "firmware" this gives "/home/u/.mednafen/firmware".
    // The return copies it into a std::string before g_autofree releases it.
    g_autofree gchar* path = g_build_filename(home.c_str(), folder, nullptr);
    return path;
}

bool is_executable_file(const char* path) {
    if (path == nullptr || *path == '\0')
        return false;
    struct stat st;
    // Folders usually carry the execute bit too, so access alone would accept them; the S_ISREG
    // test rules them out.
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

gchar* find_emulator() {
    g_autofree gchar* own = own_folder();
    if (gchar* found = executable_in(own))
        return found;
    g_autofree gchar* cwd = g_get_current_dir();
    if (gchar* found = executable_in(cwd))
        return found;
    g_autofree gchar* found = g_find_program_in_path(kEmulatorName);
    return is_executable_file(found) ? static_cast<gchar*>(g_steal_pointer(&found)) : nullptr;
}

gchar* emulator_folder(const char* bin_path) {
    // For a bare name g_path_get_dirname would answer ".", which would pass for a real folder, so
    // such a name gets nullptr here.
    if (bin_path == nullptr || strchr(bin_path, G_DIR_SEPARATOR) == nullptr)
        return nullptr;
    return g_path_get_dirname(bin_path);
}

gchar* emulator_folder_file(const char* folder, const char* name) {
    return g_build_filename(folder, name, nullptr);
}

bool is_system_folder(const char* path) {
    static const char* const kSystemRoots[] = {"/usr", "/bin", "/sbin", "/opt", "/snap"};
    if (path == nullptr)
        return false;
    for (const char* root : kSystemRoots) {
        size_t len = strlen(root);
        // The character after the root must end the path or be a slash: for "/usr" (length 4),
        // "/usr/games" matches, but "/usrdata" has 'd' at index 4 and does not.
        if (strncmp(path, root, len) == 0 && (path[len] == '\0' || path[len] == '/'))
            return true;
    }
    return false;
}

gchar* choose_emulator_home(const char* emulator_folder, bool folder_writable,
                            const char* mednafen_home_env, const char* user_home) {
    if (folder_writable && !is_system_folder(emulator_folder))
        return g_strdup(emulator_folder);
    if (mednafen_home_env != nullptr && *mednafen_home_env != '\0')
        return g_strdup(mednafen_home_env);
    return g_build_filename(user_home, ".mednafen", nullptr);
}

gchar* emulator_home_of(const char* emulator_folder) {
    // A folder that is a link into the system's installation is a system folder too.
    g_autofree gchar* absolute = g_canonicalize_filename(emulator_folder, nullptr);
    // realpath gives nullptr when the folder cannot be resolved, and then the unresolved path
    // alone decides. Its result comes from malloc, hence free and not g_free.
    char* real = realpath(absolute, nullptr);
    bool system = is_system_folder(absolute) || (real != nullptr && is_system_folder(real));
    free(real);
    // Creating files in a folder takes both write and search permission, so both are asked for.
    bool writable = !system && access(emulator_folder, W_OK | X_OK) == 0;
    return choose_emulator_home(emulator_folder, writable, g_getenv("MEDNAFEN_HOME"),
                                g_get_home_dir());
}

bool ensure_emulator_home(const char* home, GError** error) {
    struct stat st;
    if (stat(home, &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOTDIR, g_strerror(ENOTDIR));
        return false;
    }
    if (g_mkdir_with_parents(home, 0700) != 0) {
        // errno is saved first because the calls that build the error may change it.
        int code = errno;
        g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(code), g_strerror(code));
        return false;
    }
    return true;
}

bool modified_after(const char* a, const char* b) {
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0)
        return false;
    // Nanoseconds count only when the seconds are equal: 11.1 s is later than 10.9 s although its
    // fraction is smaller.
    if (sa.st_mtim.tv_sec != sb.st_mtim.tv_sec)
        return sa.st_mtim.tv_sec > sb.st_mtim.tv_sec;
    return sa.st_mtim.tv_nsec > sb.st_mtim.tv_nsec;
}

namespace {

// The output file of a run. A regular file is truncated; anything else that stands there (a
// planted link, a FIFO, a device) but a folder is removed and a new file made in its place, so a
// link can never redirect the output into its target.
int open_output(const char* path, bool* replaced, GError** error) {
    *replaced = false;
    struct stat st;
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    // When nothing stands at the path, lstat fails and the other branch is taken, where O_CREAT
    // makes the file.
    if (lstat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        // A folder is the user's, not a planted file: it is never removed.
        if (S_ISDIR(st.st_mode))
            errno = EISDIR;
        // For a folder the left side is already true, so unlink is not called and errno keeps the
        // EISDIR set above.
        if (S_ISDIR(st.st_mode) || unlink(path) != 0) {
            int code = errno;
            g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s: %s", path,
                        g_strerror(code));
            return -1;
        }
        *replaced = true;
        // After the removal the file must be newly made: O_EXCL makes open fail if something else
        // has appeared at the path in between.
        flags |= O_EXCL;
    } else {
        flags |= O_TRUNC;
    }
    int fd = open(path, flags, 0644);
    // The path may have changed since lstat, so the opened descriptor is checked again. close may
    // alter errno, so it is set afterwards for the report below.
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
        errno = EEXIST;
    }
    if (fd < 0) {
        int code = errno;
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s: %s", path,
                    g_strerror(code));
        return -1;
    }
    // The emulator writes it with ordinary, blocking writes.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool spawn_emulator(const char* const* argv, const char* home, GPid* pid, bool* replaced,
                    GError** error) {
    bool made_anew = false;
    g_autofree gchar* out_path = emulator_folder_file(home, "stdout.txt");
    int out = open_output(out_path, &made_anew, error);
    // Reported before the failure check, so the caller learns of a replacement even when the
    // output could not be opened or the start fails.
    if (replaced != nullptr)
        *replaced = made_anew;
    if (out < 0)
        return false;
    g_auto(GStrv) env = g_environ_setenv(g_get_environ(), "MEDNAFEN_HOME", home, TRUE);
    // One descriptor serves both standard output and standard error, so they share a file offset
    // and do not overwrite each other. DO_NOT_REAP_CHILD keeps the pid valid for the caller to
    // wait on.
    gboolean ok =
        g_spawn_async_with_fds(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD,
                               nullptr, nullptr, pid, -1, out, out, error);
    // The child holds its own copies, so the parent's descriptor is closed whether or not the
    // start succeeded.
    close(out);
    return ok;
}

namespace {

// Waits for the child up to `ms`; true when it has been reaped.
bool reap_within(GPid pid, int ms) {
    // The monotonic clock counts microseconds, so 2000 ms becomes 2,000,000; a change of the
    // system time does not move the deadline.
    gint64 deadline = g_get_monotonic_time() + gint64(ms) * 1000;
    while (true) {
        int status;
        pid_t got = waitpid(pid, &status, WNOHANG);
        // An error other than EINTR, such as there being no such child, also ends the wait, since
        // further polling could not succeed.
        if (got == pid || (got < 0 && errno != EINTR))
            return true;
        if (g_get_monotonic_time() >= deadline)
            return false;
        g_usleep(5000);
    }
}

} // namespace

FirstRun run_emulator_once(const char* bin_path, const char* home, int limit_ms, bool* replaced) {
    const char* argv[] = {bin_path, nullptr};
    GPid pid;
    if (!spawn_emulator(argv, home, &pid, replaced, nullptr))
        return FirstRun::not_started;
    FirstRun result = FirstRun::ended;
    // This blocks the calling thread. With limit_ms 10000 the waits add up to about 17 s at worst:
    // 10 s, then 2 s after SIGTERM and 5 s after SIGKILL.
    if (!reap_within(pid, limit_ms)) {
        result = FirstRun::timed_out;
        kill(pid, SIGTERM);
        if (!reap_within(pid, 2000)) {
            kill(pid, SIGKILL);
            reap_within(pid, 5000);
        }
    }
    g_spawn_close_pid(pid);
    return result;
}

int emulator_exit_code(int wait_status) {
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    // An exit with status 3 gives 3; an end by SIGKILL gives 1 here and 9 from
    // emulator_end_signal, which tells it apart from a plain exit with 1.
    return 1;
}

int emulator_end_signal(int wait_status) {
    return WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
}

gchar* signal_end_text(int signal) {
    const char* name = strsignal(signal);
    // The name follows the locale, and not every locale's is UTF-8.
    g_autofree gchar* shown =
        name != nullptr ? g_locale_to_utf8(name, -1, nullptr, nullptr, nullptr) : nullptr;
    // The text is a new copy, so it does not depend on strsignal's buffer, which a later call may
    // overwrite. A name that is absent or cannot be converted shows as "?".
    return g_strdup_printf("Mednafen завершился по сигналу %d (%s).", signal,
                           shown != nullptr ? shown : "?");
}
