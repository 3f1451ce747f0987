// A history file's text: whatever it holds, the games read from it are bounded and read back
// the same once written.
#include "fuzz_target.h"
#include "library/history.h"

// Parses the raw input, writes the games out with format_history and parses that text again, then
// compares the two lists field by field and in order. The first parse may report a problem, but
// must then give no games.
int fuzz_history_text(const uint8_t* data, size_t size) {
    std::string problem;
    const std::vector<GameHistory> games =
        parse_history(reinterpret_cast<const char*>(data), size, &problem);
    FUZZ_CHECK(games.size() <= kHistoryMaxGames);
    if (!problem.empty())
        FUZZ_CHECK(games.empty());
    const std::string text = format_history(games);
    std::string again_problem;
    const std::vector<GameHistory> again = parse_history(text.data(), text.size(), &again_problem);
    // Holds after a rejected input too: games is then empty, and the text of an empty history must
    // itself parse without a problem.
    FUZZ_CHECK(again_problem.empty());
    FUZZ_CHECK(again.size() == games.size());
    for (size_t i = 0; i < games.size(); ++i) {
        FUZZ_CHECK(again[i].key == games[i].key);
        FUZZ_CHECK(again[i].path == games[i].path);
        FUZZ_CHECK(again[i].plays == games[i].plays && again[i].plays >= 0);
        FUZZ_CHECK(again[i].play_seconds == games[i].play_seconds);
        FUZZ_CHECK(again[i].last_start == games[i].last_start);
        FUZZ_CHECK(again[i].favourite == games[i].favourite);
    }
    return 0;
}
