// Fuzz targets of the parsers of outside input. Each target's body is a function that takes
// one input; it is linked into a libFuzzer binary of its own and into the replay test, which
// runs every seed and every input that once made a target fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Every target, by name: fuzz/<name>.cpp defines fuzz_<name>, its seeds are in
// fuzz/corpus/<name>/ and the inputs that failed it in fuzz/regressions/<name>/.
#define ROVENA_FUZZ_TARGETS(X)                                                                     \
    X(cfg_text)                                                                                    \
    X(emulator_output)                                                                             \
    X(bindings)                                                                                    \
    X(joystick_id)                                                                                 \
    X(color_text)                                                                                  \
    X(value_text)                                                                                  \
    X(prefs_round_trip)                                                                            \
    X(scan_names)                                                                                  \
    X(dat_reader)                                                                                  \
    X(identify_cache)                                                                              \
    X(state_file)                                                                                  \
    X(history_text)                                                                                \
    X(level_file)                                                                                  \
    X(shell_line)

#define ROVENA_DECLARE_FUZZ_TARGET(name) int fuzz_##name(const uint8_t* data, size_t size);
ROVENA_FUZZ_TARGETS(ROVENA_DECLARE_FUZZ_TARGET)
#undef ROVENA_DECLARE_FUZZ_TARGET

// A broken promise of the code under test: abort, so that libFuzzer keeps the input and the
// replay test fails on it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);          \
            abort();                                                                               \
        }                                                                                          \
    } while (0)

// Takes an input apart: small numbers and pieces of text from the front.
class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return size_ == 0; }
    uint8_t byte() {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }
    uint32_t u32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | byte();
        return value;
    }
    uint64_t u64() { return uint64_t(u32()) << 32 | u32(); }
    // Bytes up to the next `separator` (dropped) or the end.
    std::string piece(char separator) {
        std::string out;
        while (size_ > 0) {
            char c = char(byte());
            if (c == separator)
                break;
            out += c;
        }
        return out;
    }
    std::string rest() {
        std::string out(reinterpret_cast<const char*>(data_), size_);
        data_ += size_;
        size_ = 0;
        return out;
    }

  private:
    const uint8_t* data_;
    size_t size_;
};
