// Runs every target over its seeds and over every input that once made it fail, with the
// normal build: fuzz_replay FUZZ_FOLDER. A folder of inputs for a target that does not exist
// is an error too, so that no regression input is silently skipped.
#include <glib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace {

using Target = int (*)(const uint8_t*, size_t);

const std::map<std::string, Target>& targets() {
#define ROVENA_LIST_FUZZ_TARGET(name) {#name, fuzz_##name},
    static const std::map<std::string, Target> all = {ROVENA_FUZZ_TARGETS(ROVENA_LIST_FUZZ_TARGET)};
#undef ROVENA_LIST_FUZZ_TARGET
    return all;
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(dir))
            if (name[0] != '.' && strcmp(name, "README") != 0)
                names.push_back(name);
        g_dir_close(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs one target over the files of a folder; the number run.
int replay(const std::string& name, Target target, const std::string& folder) {
    int run = 0;
    for (const std::string& file : entries(folder)) {
        std::string path = folder + "/" + file;
        gchar* data = nullptr;
        gsize size = 0;
        if (!g_file_get_contents(path.c_str(), &data, &size, nullptr)) {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            exit(1);
        }
        // Said first, so that an abort names its input.
        fprintf(stderr, "%s: %s\n", name.c_str(), path.c_str());
        target(reinterpret_cast<const uint8_t*>(data), size);
        g_free(data);
        ++run;
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s FUZZ_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string top = argv[1];
    int status = 0;
    for (const char* kind : {"corpus", "regressions"})
        for (const std::string& name : entries(top + "/" + kind))
            if (targets().count(name) == 0) {
                fprintf(stderr, "%s/%s/%s: no such target\n", top.c_str(), kind, name.c_str());
                status = 1;
            }
    for (const auto& [name, target] : targets()) {
        int seeds = replay(name, target, top + "/corpus/" + name);
        int regressions = replay(name, target, top + "/regressions/" + name);
        if (seeds == 0) {
            fprintf(stderr, "%s: no seed inputs\n", name.c_str());
            status = 1;
        }
        printf("%s: %d seeds, %d regression inputs\n", name.c_str(), seeds, regressions);
    }
    return status;
}
