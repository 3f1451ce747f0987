#include "platform/emulator_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    gchar* path = g_build_filename(folder, kEmulatorName, nullptr);
    if (is_executable_file(path))
        return path;
    g_free(path);
    return nullptr;
}

} // namespace

bool is_executable_file(const char* path) {
    if (path == nullptr || *path == '\0')
        return false;
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

gchar* find_emulator() {
    g_autofree gchar* own = own_folder();
    if (gchar* found = executable_in(own))
        return found;
    g_autofree gchar* cwd = g_get_current_dir();
    if (gchar* found = executable_in(cwd))
        return found;
    gchar* found = g_find_program_in_path(kEmulatorName);
    if (found != nullptr && !is_executable_file(found)) {
        g_free(found);
        return nullptr;
    }
    return found;
}

gchar* emulator_folder(const char* bin_path) {
    if (bin_path == nullptr || strchr(bin_path, G_DIR_SEPARATOR) == nullptr)
        return nullptr;
    return g_path_get_dirname(bin_path);
}

gchar* emulator_folder_file(const char* folder, const char* name) {
    return g_build_filename(folder, name, nullptr);
}

bool spawn_emulator(const char* const* argv, GPid* pid, GError** error) {
    g_autofree gchar* folder = g_path_get_dirname(argv[0]);
    g_autofree gchar* out_path = emulator_folder_file(folder, "stdout.txt");
    int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(errno), "%s: %s", out_path,
                    g_strerror(errno));
        return false;
    }
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "MEDNAFEN_HOME", folder, TRUE);
    gboolean ok = g_spawn_async_with_fds(nullptr, const_cast<gchar**>(argv), env,
                                         G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, pid, -1,
                                         out, out, error);
    g_strfreev(env);
    close(out);
    return ok;
}

void run_emulator_once(const char* bin_path) {
    const char* argv[] = {bin_path, nullptr};
    GPid pid;
    if (!spawn_emulator(argv, &pid, nullptr))
        return;
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_spawn_close_pid(pid);
}

int emulator_exit_code(int wait_status) {
    if (WIFEXITED(wait_status))
        return WEXITSTATUS(wait_status);
    return 1;
}
