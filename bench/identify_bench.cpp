// Identification throughput: generated game files read and matched against a DAT of them,
// beside `sha1sum` and `crc32` over the same files, in the same run; and the cache a restart
// reads for 100,000 files.
// Run: build/bench/identify_bench
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/game_db.h"
#include "library/identify.h"
#include "library/identify_cache.h"

namespace {

// Even on purpose of the half-and-half split: indexes 0, 2, 4 and so on give 300 files without a
// header, and the final check expects exactly kFiles / 2 matches.
constexpr int kFiles = 600;
constexpr size_t kFileSize = 384 * 1024; // the size of a large NES or a small SNES game
constexpr int kRounds = 5;
constexpr int kCachedFiles = 100000;
// One pass computes CRC32 and SHA-1 together, but a file with a header gets two SHA-1s (with and
// without it), which the tools do not: half the files here have one.
constexpr double kTargetRatio = 1.5;

double now() {
    return g_get_monotonic_time() / 1e6;
}

// Sorts its own copy, so the caller's order stays. The vector must not be empty. Five values give
// index 2, the true middle; an even count gives the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall-clock seconds, the start of the shell included, or -1 when the command ends with a non-zero
// status.
double time_command(const std::string& command) {
    double start = now();
    if (system(command.c_str()) != 0)
        return -1;
    return now() - start;
}

} // namespace

// Exits with 0 only when every judged target is met; 1 stands for a missed target and also for a
// temporary folder that could not be made.
int main() {
    g_autofree gchar* root_c = g_dir_make_tmp("rovena-identify-bench-XXXXXX", nullptr);
    if (root_c == nullptr)
        return 1;
    const std::string root = root_c;
    const std::string roms = root + "/roms", dat = root + "/dat";
    g_mkdir_with_parents(roms.c_str(), 0700);
    g_mkdir_with_parents(dat.c_str(), 0700);

    // Files of random content, half with an iNES header; a DAT naming every other one.
    std::string xml = "<datafile><header><name>Nintendo - Nintendo Entertainment "
                      "System</name></header>\n";
    std::string content(kFileSize, '\0');
    // The fixed seed repeats the same sequence of numbers on each run, so runs can be compared.
    GRand* rand = g_rand_new_with_seed(22);
    for (int i = 0; i < kFiles; ++i) {
        // kFileSize is a multiple of 4, so the last copy ends exactly at the buffer's end. The
        // whole buffer is overwritten for each file, which gives every file its own content.
        for (size_t b = 0; b < kFileSize; b += 4) {
            guint32 r = g_rand_int(rand);
            memcpy(&content[b], &r, 4);
        }
        std::string file = roms + "/Game " + std::to_string(i) + ".nes";
        // Odd files get 4 + 12 = 16 bytes in front of the content. The explicit length and the
        // separate run of zeros matter, as a C string would end at its first zero byte.
        std::string data =
            i % 2 ? std::string("NES\x1a", 4) + std::string(12, '\0') + content : content;
        g_file_set_contents(file.c_str(), data.data(), gssize(data.size()), nullptr);
        // Only files without a header are listed, so the row's size, kFileSize, is the size of the
        // file on disk. Odd files have different random content and should stay unmatched.
        if (i % 2 == 0) {
            FileDigest digest = digest_file(file.c_str());
            g_autofree gchar* row = g_strdup_printf("<game name=\"Game %d\"><rom name=\"Game "
                                                    "%d.nes\" size=\"%zu\" crc=\"%08x\"/></game>\n",
                                                    i, i, kFileSize, digest.probes[0].crc);
            xml += row;
        }
    }
    g_rand_free(rand);
    xml += "</datafile>\n";
    g_file_set_contents((dat + "/nes.xml").c_str(), xml.data(), gssize(xml.size()), nullptr);

    GameDatabase db;
    load_dat_folder(dat.c_str(), db);
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(roms + "/Game " + std::to_string(i) + ".nes");
    // Decimal megabytes of content, about 236; the headers, 16 bytes in half the files, are not
    // counted.
    const double megabytes = double(kFiles) * double(kFileSize) / 1e6;

    // Warm the page cache once, then median rounds of each.
    time_command("cat '" + roms + "'/* > /dev/null");
    std::vector<double> ours, sha1, crc;
    int identified = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Reset each round, so the count printed and checked is that of one pass and not the sum
        // of five.
        identified = 0;
        double start = now();
        for (const std::string& file : files) {
            FileDigest digest = digest_file(file.c_str());
            // Every path was built with a slash, so strrchr finds one and the name starts right
            // after it.
            const char* name = strrchr(file.c_str(), '/') + 1;
            if (match_digest(db, name, digest).status == MatchStatus::identified)
                ++identified;
        }
        ours.push_back(now() - start);
        sha1.push_back(time_command("sha1sum '" + roms + "'/* > /dev/null"));
        // The tool is optional: without it `crc` stays empty, which later selects the report
        // without a judged ratio.
        if (access("/usr/bin/crc32", X_OK) == 0)
            crc.push_back(time_command("crc32 '" + roms + "'/* > /dev/null"));
    }
    double t = median(ours), t_sha1 = median(sha1);
    printf("files: %d of %zu KiB (%.0f MB), half with an iNES header; %d identified\n", kFiles,
           kFileSize / 1024, megabytes, identified);
    printf("identification:  %.3f s  %.0f files/s  %.0f MB/s (median of %d)\n", t, kFiles / t,
           megabytes / t, kRounds);
    printf("sha1sum:         %.3f s  %.0f MB/s\n", t_sha1, megabytes / t_sha1);
    bool met = identified == kFiles / 2;
    // One identification pass does the work of both tools, so their times are added: 0.20 s and
    // 0.10 s make 0.30 s, and up to 0.45 s meets the ratio of 1.5.
    double baseline = t_sha1;
    if (!crc.empty()) {
        double t_crc = median(crc);
        printf("crc32:           %.3f s  %.0f MB/s\n", t_crc, megabytes / t_crc);
        baseline += t_crc;
        printf("ratio to sha1sum + crc32: %.2f  (target <= %.2f)\n", t / baseline, kTargetRatio);
        met = met && t / baseline <= kTargetRatio;
    } else {
        // Against sha1sum alone the ratio is only shown; `met` then rests on the identified count
        // and the cache.
        printf("crc32 (libarchive-zip-perl) not installed: ratio to sha1sum alone %.2f\n",
               t / baseline);
    }

    // The cache of a library of 100,000 files, written and read back as a restart reads it.
    IdentifyCache cache;
    cache.dat_signature = dat;
    // These entries exist in memory only; no such game files are created.
    for (int i = 0; i < kCachedFiles; ++i) {
        CachedFile entry;
        entry.size = kFileSize;
        entry.mtime = 1700000000000000 + i;
        entry.digest.complete = true;
        Probe probe;
        probe.size = kFileSize;
        // Unsigned arithmetic wraps at 32 bits, and an odd factor keeps the results distinct: 2
        // gives 1013904226.
        probe.crc = uint32_t(i) * 2654435761u;
        probe.has_sha1 = true;
        entry.digest.probes.push_back(probe);
        const std::string game = "Game " + std::to_string(i) + " (USA)";
        g_autofree gchar* sha1 = g_compute_checksum_for_string(G_CHECKSUM_SHA1, game.c_str(), -1);
        entry.match = {MatchStatus::identified, game, "Nintendo - Nintendo Entertainment System",
                       sha1};
        // The index in the name makes each key unique, spread over 100 folders of 1,000 files, so
        // the map ends with exactly kCachedFiles entries.
        cache.files[root + "/library/Set " + std::to_string(i % 100) + "/Game " +
                    std::to_string(i) + ".nes"] = std::move(entry);
    }
    const std::string cache_file = root + "/identify.cache";
    double write_start = now();
    save_identify_cache(cache_file.c_str(), cache, nullptr);
    double write_time = now() - write_start;
    std::vector<double> reads;
    for (int round = 0; round < kRounds; ++round) {
        // A fresh cache each round, made before the clock starts and destroyed after the time is
        // taken, so neither is measured.
        IdentifyCache back;
        double start = now();
        // A failed load or a differing number of entries misses the target, but the round's time
        // is still recorded, so the median has its five values.
        if (!load_identify_cache(cache_file.c_str(), back) ||
            back.files.size() != cache.files.size())
            met = false;
        reads.push_back(now() - start);
    }
    uint64_t cache_size = 0;
    int64_t cache_time = 0;
    file_size_and_time(cache_file.c_str(), &cache_size, &cache_time);
    printf("cache of %d files: %.1f MB, written in %.3f s, read in %.3f s (median of %d)\n",
           kCachedFiles, cache_size / 1e6, write_time, median(reads), kRounds);

    std::string cleanup = "rm -rf '" + root + "'";
    if (system(cleanup.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", root.c_str());
    printf(met ? "all targets met\n" : "TARGET MISSED\n");
    return met ? 0 : 1;
}
