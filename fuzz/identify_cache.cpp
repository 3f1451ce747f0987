// The identification cache's text: anything read is either dropped whole or gives a cache that
// writes back to a text read the same.
#include "library/identify_cache.h"
#include "fuzz_target.h"

int fuzz_identify_cache(const uint8_t* data, size_t size) {
    IdentifyCache cache;
    bool ok = parse_identify_cache(reinterpret_cast<const char*>(data), size, cache);
    if (!ok) {
        FUZZ_CHECK(cache.files.empty() && cache.dat_signature.empty());
        return 0;
    }
    std::string text = identify_cache_text(cache);
    IdentifyCache again;
    FUZZ_CHECK(parse_identify_cache(text.data(), text.size(), again));
    FUZZ_CHECK(again.dat_signature == cache.dat_signature);
    FUZZ_CHECK(again.files.size() == cache.files.size());
    for (const auto& [path, entry] : cache.files) {
        auto it = again.files.find(path);
        FUZZ_CHECK(it != again.files.end());
        FUZZ_CHECK(it->second.size == entry.size && it->second.mtime == entry.mtime);
        FUZZ_CHECK(it->second.match.game == entry.match.game);
        FUZZ_CHECK(it->second.match.sha1 == entry.match.sha1);
        FUZZ_CHECK(it->second.digest.probes.size() == entry.digest.probes.size());
        FUZZ_CHECK(it->second.digest.tracks.size() == entry.digest.tracks.size());
    }
    return 0;
}
