// Identification off the main thread: one worker thread takes the listed files in the order
// asked, answers unchanged files from the cache without reading them, reads and matches the
// others against the DAT folder, and hands the results to the main loop in batches. The
// cache is written (atomically) whenever the worker has nothing left to do, and at the end.
#pragma once

#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library/identify.h"
#include "library/identify_cache.h"

// A file to identify, and a number of the caller's that its result carries back.
struct IdentifyItem {
    IdentifyItem(std::string p, uint32_t t = 0) : path(std::move(p)), tag(t) {}
    std::string path;
    uint32_t tag;
};

struct IdentifyResult {
    std::string path;
    uint32_t tag = 0;
    GameMatch match;
};

class Identifier {
  public:
    // `deliver(data)` runs on `context` (the main loop's) whenever results are ready to take.
    using Deliver = void (*)(void* data);
    Identifier(std::string cache_path, GMainContext* context, Deliver deliver, void* data);
    // Stops the worker (the file being read is left), writes the cache and waits for it.
    ~Identifier();
    Identifier(const Identifier&) = delete;
    Identifier& operator=(const Identifier&) = delete;

    // Identifies `paths`, in this order, against the DAT files of `dat_folder`, instead of what
    // was asked before; results of earlier requests are no longer delivered.
    void request(const std::string& dat_folder, std::vector<IdentifyItem> items);
    // Adds paths ahead of those still waiting, in the same request.
    void add(std::vector<IdentifyItem> items);
    // The results delivered since the last call, for the latest request.
    std::vector<IdentifyResult> take_results();
    // The same in the batches the worker made, taken at no cost however many there are.
    std::vector<std::vector<IdentifyResult>> take_result_batches();
    // Takes back a batch of results once applied: what the worker made of it (the match's
    // texts, the batch itself) is freed on the worker's thread, which made it; the caller frees
    // the paths, which it made. Freeing many small blocks another thread made makes both wait
    // for the allocator's lock of that thread's blocks.
    void give_back(std::vector<IdentifyResult> batch);
    // True while paths of the latest request wait or are being read.
    bool busy();

  private:
    // Under mutex_: true while paths of the latest request wait.
    bool waiting() const { return !added_.empty() || next_requested_ < requested_.size(); }
    void run();
    void process(IdentifyItem item, uint64_t generation);
    void check_dat_folder(uint64_t generation, const std::string& folder);
    void load_database();
    void post(IdentifyResult result, uint64_t generation);
    // Under mutex_: makes sure the main loop takes the results.
    void schedule_delivery();
    // Writes the cache; `prune` first drops the files that are gone.
    void save(bool prune);

    const std::string cache_path_;
    GMainContext* context_;
    Deliver deliver_;
    void* data_;

    std::mutex mutex_;
    std::condition_variable wake_;
    // Guarded by mutex_.
    // The latest request, taken from `next_requested_` on, as the caller built it: turning a
    // million paths into another container would cost the main loop a long turn. Paths added
    // later wait in `added_`, which is taken first.
    std::vector<IdentifyItem> requested_;
    size_t next_requested_ = 0;
    std::deque<IdentifyItem> added_;
    std::string dat_folder_;
    uint64_t generation_ = 0;
    bool stop_ = false;
    bool working_ = false;
    // In batches of a bounded size: a single list growing to a million results would be
    // moved whole, under the lock the main loop waits for, each time it grows.
    std::vector<std::vector<IdentifyResult>> results_;
    GSource* delivery_ = nullptr;
    // What a new request replaced, given back on the worker's thread: the paths of a million
    // files take a good part of a second to free.
    std::vector<std::vector<IdentifyItem>> discarded_items_;
    std::vector<std::deque<IdentifyItem>> discarded_added_;
    std::vector<std::vector<IdentifyResult>> discarded_results_;

    std::atomic<bool> stopping_{false};
    // Leaves the file being read: set by a new request and by the end.
    std::atomic<bool> cancel_{false};
    // The worker thread's own.
    IdentifyCache cache_;
    bool cache_loaded_ = false;
    bool cache_dirty_ = false;
    GameDatabase db_;
    std::vector<IdentifyResult> next_batch_; // room for the next batch, made outside the lock
    std::string db_signature_;
    bool db_loaded_ = false;
    uint64_t checked_generation_ = UINT64_MAX;
    std::string checked_folder_;
    std::string current_signature_;

    std::thread thread_;
};
