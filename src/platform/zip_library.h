// libzip, loaded the first time a ZIP archive is read: linked at start-up it brings its
// compression and cryptography libraries into every run, though most runs read no archive.
#pragma once

#include <zip.h>

struct ZipLibrary {
    zip_t* (*fdopen)(int fd, int flags, int* error);
    zip_int64_t (*get_num_entries)(zip_t* archive, zip_flags_t flags);
    void (*stat_init)(zip_stat_t* stat);
    int (*stat_index)(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat);
    void (*discard)(zip_t* archive);
};

// The library's functions, loaded once for the rest of the run (from any thread); nullptr when
// it cannot be loaded.
const ZipLibrary* zip_library();
