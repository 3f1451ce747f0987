/*
 * Passes paths from the main loop to one worker thread and the matches back. request() and add()
 * fill queues under mutex_; run() takes one item at a time, check_dat_folder() brings the cached
 * matches in line with the DAT files, process() answers from the cache or by reading the file, and
 * post() queues the result and schedules an idle call of deliver_, from which the results can be
 * taken. generation_ ties an item to its request, so late results of a replaced request are
 * dropped. The cache and the database belong to the worker and are used without the lock.
 */
#include "library/identifier.h"

#include <cstring>
#include <utility>

namespace {

const char* base_name(const std::string& path) {
    const char* slash = strrchr(path.c_str(), G_DIR_SEPARATOR);
    return slash != nullptr ? slash + 1 : path.c_str();
}

} // namespace

Identifier::Identifier(std::string cache_path, GMainContext* context, Deliver deliver, void* data)
    : cache_path_(std::move(cache_path)), context_(context), deliver_(deliver), data_(data),
      thread_([this] { run(); }) {}

Identifier::~Identifier() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    // stopping_ ends the loading of DAT files and cancel_ the reading of a file. Both are set
    // after stop_: the worker clears cancel_ under the lock, and only when stop_ was not yet set,
    // so it cannot undo this one.
    stopping_ = true;
    cancel_ = true;
    wake_.notify_all();
    thread_.join();
    // A delivery still waiting in the context would call into a destroyed object. After the join
    // the worker no longer touches delivery_, so no lock is needed; the destructor must not run
    // while the callback runs on another thread.
    if (delivery_ != nullptr) {
        g_source_destroy(delivery_);
        g_source_unref(delivery_);
    }
}

void Identifier::request(const std::string& dat_folder, std::vector<IdentifyItem> paths) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // From here on post() refuses results that carry the earlier number.
        ++generation_;
        dat_folder_ = dat_folder;
        // What was waiting is given back on the worker's thread.
        if (!requested_.empty())
            discarded_items_.push_back(std::move(requested_));
        requested_ = std::move(paths);
        next_requested_ = 0;
        if (!added_.empty())
            discarded_added_.push_back(std::move(added_));
        added_ = {};
        for (auto& batch : results_)
            discarded_results_.push_back(std::move(batch));
        results_.clear();
        // A file of the earlier request that is being read is left unread.
        cancel_ = true;
    }
    wake_.notify_all();
}

void Identifier::add(std::vector<IdentifyItem> paths) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The block goes to the front in its own order: with c, d waiting, adding a, b gives a, b,
        // c, d. The generation stays the same, so the file being read is not cancelled.
        added_.insert(added_.begin(), std::make_move_iterator(paths.begin()),
                      std::make_move_iterator(paths.end()));
    }
    wake_.notify_all();
}

std::vector<IdentifyResult> Identifier::take_results() {
    std::vector<IdentifyResult> taken;
    for (auto& batch : take_result_batches())
        taken.insert(taken.end(), std::make_move_iterator(batch.begin()),
                     std::make_move_iterator(batch.end()));
    return taken;
}

std::vector<std::vector<IdentifyResult>> Identifier::take_result_batches() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::vector<IdentifyResult>> taken;
    // A swap holds the lock equally briefly for one batch or a thousand.
    taken.swap(results_);
    return taken;
}

void Identifier::give_back(std::vector<IdentifyResult> batch) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        discarded_results_.push_back(std::move(batch));
    }
    wake_.notify_all();
}

bool Identifier::busy() {
    std::lock_guard<std::mutex> lock(mutex_);
    return working_ || waiting();
}

void Identifier::schedule_delivery() {
    if (delivery_ != nullptr)
        return;
    delivery_ = g_idle_source_new();
    g_source_set_callback(
        delivery_,
        [](gpointer data) -> gboolean {
            Identifier* self = static_cast<Identifier*>(data);
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                // Cleared before deliver_ runs, so a result posted meanwhile schedules a new
                // delivery instead of relying on this one. The context keeps its own reference to
                // the source while it dispatches it.
                g_source_unref(self->delivery_);
                self->delivery_ = nullptr;
            }
            // Called without the lock, because the receiver takes it again in take_results() or
            // busy().
            self->deliver_(self->data_);
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(delivery_, context_);
}

void Identifier::post(IdentifyResult result, uint64_t generation) {
    constexpr size_t kResultsInBatch = 1024;
    // Capacity is 0 at first and again after the vector was moved into results_. Reserving here
    // keeps the allocation outside the lock, and push_back() below never has to grow the batch:
    // result 1025 opens a second one.
    if (next_batch_.capacity() == 0)
        next_batch_.reserve(kResultsInBatch);
    std::lock_guard<std::mutex> lock(mutex_);
    if (generation != generation_)
        return;
    if (results_.empty() || results_.back().size() >= kResultsInBatch)
        results_.push_back(std::move(next_batch_));
    results_.back().push_back(std::move(result));
    schedule_delivery();
}

void Identifier::run() {
    for (;;) {
        std::string folder;
        IdentifyItem item("");
        uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Freed outside the lock, which the main loop takes.
            auto free_discarded = [&] {
                if (discarded_items_.empty() && discarded_added_.empty() &&
                    discarded_results_.empty())
                    return false;
                // Swapped into locals under the lock, then cleared without it. The lock is held
                // again on return, but the queues may have changed meanwhile, which is why the
                // waiting loop checks its conditions anew after a true.
                std::vector<std::vector<IdentifyItem>> items;
                std::vector<std::deque<IdentifyItem>> added;
                std::vector<std::vector<IdentifyResult>> results;
                items.swap(discarded_items_);
                added.swap(discarded_added_);
                results.swap(discarded_results_);
                lock.unlock();
                items.clear();
                added.clear();
                results.clear();
                lock.lock();
                return true;
            };
            free_discarded();
            if (working_ && !waiting()) {
                // The last result is out: tell the main loop that nothing more comes.
                working_ = false;
                schedule_delivery();
            }
            while (!stop_ && !waiting()) {
                if (free_discarded())
                    continue;
                // Reached only when nothing waits. The lock is released for the disk work, and
                // save() clears cache_dirty_, so the next turn goes on to wait unless new work
                // came.
                if (cache_dirty_) {
                    lock.unlock();
                    save(true);
                    lock.lock();
                    continue;
                }
                wake_.wait(lock);
            }
            if (stop_)
                break;
            if (!added_.empty()) {
                item = std::move(added_.front());
                added_.pop_front();
            } else {
                item = std::move(requested_[next_requested_++]);
                // The request's paths are given back once every one is taken.
                if (next_requested_ == requested_.size()) {
                    discarded_items_.push_back(std::move(requested_));
                    requested_ = {};
                    next_requested_ = 0;
                }
            }
            // Copied in the same locked section that takes the item, so path, folder and
            // generation belong together. Clearing cancel_ here too means that a request made
            // after this point still stops the item.
            generation = generation_;
            folder = dat_folder_;
            working_ = true;
            cancel_ = false;
        }
        if (!cache_loaded_) {
            cache_loaded_ = true;
            if (!cache_path_.empty())
                load_identify_cache(cache_path_.c_str(), cache_);
        }
        check_dat_folder(generation, folder);
        process(std::move(item), generation);
    }
    // At the end the cache is written as it is: asking every file of it whether it is still
    // there could wait on a drive that went away, and the window is closing.
    if (cache_dirty_)
        save(false);
}

void Identifier::load_database() {
    if (db_loaded_ && db_signature_ == current_signature_)
        return;
    db_ = GameDatabase();
    load_dat_folder(checked_folder_.c_str(), db_, &stopping_);
    db_signature_ = current_signature_;
    db_loaded_ = true;
}

void Identifier::check_dat_folder(uint64_t generation, const std::string& folder) {
    // The folder is examined once per request, not once per file. The initial UINT64_MAX makes the
    // first item pass this test.
    if (generation == checked_generation_)
        return;
    checked_generation_ = generation;
    checked_folder_ = folder;
    current_signature_ = dat_folder_signature(folder.c_str());
    if (current_signature_ == cache_.dat_signature)
        return;
    // Other DAT files: every kept digest is matched again, none read again.
    load_database();
    // Loading may have stopped halfway. Leaving the old signature in the cache makes the next run
    // match the digests again, rather than keep matches from a partial database.
    if (stopping_)
        return;
    for (auto& [path, entry] : cache_.files)
        entry.match = match_digest(db_, base_name(path), entry.digest);
    cache_.dat_signature = current_signature_;
    cache_dirty_ = true;
}

// The result carries the item's own path back: the path stays with the thread that made it,
// and is freed there.
void Identifier::process(IdentifyItem item, uint64_t generation) {
    const std::string& path = item.path;
    IdentifyResult result;
    result.tag = item.tag;
    // Moves the path out of `item`, which `path` refers to, so neither may be used after the call.
    auto answer = [&] {
        result.path = std::move(item.path);
        post(std::move(result), generation);
    };
    uint64_t size = 0;
    int64_t mtime = 0;
    if (!file_size_and_time(path.c_str(), &size, &mtime)) {
        answer();
        return;
    }
    if (const CachedFile* cached = cached_file(cache_, path, size, mtime)) {
        result.match = cached->match;
        answer();
        return;
    }
    // Loaded only now, when a file has to be read: if the cache answers everything and the DAT
    // files are the same, the database is not built at all.
    load_database();
    // Without a database nothing is read: no checksum could say anything yet.
    if (db_.games.empty() || stopping_) {
        answer();
        return;
    }
    FileDigest digest = digest_file(path.c_str(), &cancel_);
    result.match = match_digest(db_, base_name(path), digest);
    uint64_t size_after = 0;
    int64_t mtime_after = 0;
    // Kept only when the file is still what was read.
    if (digest.complete && file_size_and_time(path.c_str(), &size_after, &mtime_after) &&
        size_after == size && mtime_after == mtime) {
        CachedFile& entry = cache_.files[path];
        entry.size = size;
        entry.mtime = mtime;
        entry.digest = std::move(digest);
        entry.match = result.match;
        cache_dirty_ = true;
    }
    // A cancelled reading gives an incomplete digest and so an empty match, which must not be
    // shown as the file's answer.
    if (!cancel_)
        answer();
}

void Identifier::save(bool prune) {
    // Cleared first, so that run() does not come back here at once when there is no cache path.
    cache_dirty_ = false;
    if (cache_path_.empty())
        return;
    // Files that are gone leave the cache.
    for (auto it = cache_.files.begin(); prune && it != cache_.files.end();) {
        uint64_t size = 0;
        int64_t mtime = 0;
        if (file_size_and_time(it->first.c_str(), &size, &mtime))
            ++it;
        else
            it = cache_.files.erase(it);
    }
    save_identify_cache(cache_path_.c_str(), cache_, nullptr);
}
