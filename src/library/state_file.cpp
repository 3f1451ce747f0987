/*
 * Reads the fixed header and the raw RGB picture at the start of a save state, from memory or from
 * a file. Both public functions wrap their input in a callback that hands over pieces, and
 * StateStream turns these into uncompressed bytes, so read_header is the same code for gzip and
 * plain input. Input is pulled only as bytes are asked for, so nothing after the picture needs to
 * be unpacked.
 */
#include "library/state_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/bounded_file.h"

namespace {

constexpr char kMagic[] = "MDFNSVST";
constexpr size_t kMagicLength = 8;
constexpr size_t kHeaderLength = 32;

// Built byte by byte, so neither the host's byte order nor the alignment of `p` matters.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The uncompressed bytes of a state, in order, from compressed (gzip) or plain input that
// `more` hands over in pieces; a piece of size 0 is the end of the input.
class StateStream {
  public:
    using Source = std::function<size_t(const uint8_t** piece)>;

    explicit StateStream(Source more) : more_(std::move(more)) {}
    ~StateStream() {
        if (inflating_)
            inflateEnd(&zs_);
    }
    StateStream(const StateStream&) = delete;
    StateStream& operator=(const StateStream&) = delete;

    // Decides from the first bytes whether the input is compressed; false for anything else.
    bool start() {
        if (!fill())
            return false;
        // These two bytes open a gzip file. Both must be in the first piece, or the input is taken
        // as plain.
        if (zs_.avail_in >= 2 && zs_.next_in[0] == 0x1f && zs_.next_in[1] == 0x8b) {
            // Adding 16 to the window bits makes zlib expect a gzip wrapper instead of its own.
            if (inflateInit2(&zs_, 16 + MAX_WBITS) != Z_OK)
                return false;
            inflating_ = true;
        }
        return true;
    }

    // Exactly `length` bytes into `out`; false when the input ends first or is broken.
    bool read(uint8_t* out, size_t length) {
        while (length > 0) {
            // A new piece is fetched only when the last is used up, which lets a source reuse one
            // buffer for all of them.
            if (zs_.avail_in == 0 && !ended_ && !fill())
                ended_ = true;
            if (!inflating_) {
                if (zs_.avail_in == 0)
                    return false;
                const size_t take = std::min<size_t>(length, zs_.avail_in);
                memcpy(out, zs_.next_in, take);
                zs_.next_in += take;
                zs_.avail_in -= uInt(take);
                out += take;
                length -= take;
                continue;
            }
            if (stream_end_)
                return false;
            // avail_out is a uInt, so a larger request is unpacked in steps of at most 1 GiB.
            const size_t chunk = std::min<size_t>(length, 1u << 30);
            zs_.next_out = out;
            zs_.avail_out = uInt(chunk);
            const int result = inflate(&zs_, Z_NO_FLUSH);
            const size_t made = chunk - zs_.avail_out;
            out += made;
            length -= made;
            // Z_BUF_ERROR with the input used up but not ended only means that the next turn must
            // fetch more.
            if (result == Z_STREAM_END)
                stream_end_ = true;
            else if (result == Z_BUF_ERROR && (ended_ || zs_.avail_in != 0))
                return false; // cut short, or no way on
            else if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
        }
        return true;
    }

  private:
    bool fill() {
        const uint8_t* piece = nullptr;
        const size_t size = more_(&piece);
        if (size == 0)
            return false;
        zs_.next_in = const_cast<Bytef*>(piece);
        zs_.avail_in = uInt(size);
        return true;
    }

    Source more_;
    // Zeroed, so that zlib uses its default allocator.
    z_stream zs_ = {};
    bool inflating_ = false;
    bool ended_ = false;
    bool stream_end_ = false;
};

bool read_header(StateStream* stream, SaveStateHeader* header) {
    *header = SaveStateHeader();
    uint8_t head[kHeaderLength];
    if (!stream->start() || !stream->read(head, sizeof head) ||
        memcmp(head, kMagic, kMagicLength) != 0)
        return false;
    header->saved_time = gint64(uint64_t(le32(head + 8)) | uint64_t(le32(head + 12)) << 32);
    header->version = le32(head + 16);
    header->total_length = le32(head + 20);
    header->width = le32(head + 24);
    header->height = le32(head + 28);
    // Multiplied in 64 bits: 65536 × 65536 would wrap to 0 in 32. A 256 × 240 picture has 61440
    // pixels, so total_length must be at least 32 + 184320 = 184352.
    const uint64_t pixels = uint64_t(header->width) * header->height;
    if (pixels == 0 || header->width > kStatePictureMaxSide ||
        header->height > kStatePictureMaxSide || pixels > kStatePictureMaxPixels ||
        kHeaderLength + pixels * 3 > header->total_length)
        return true;
    std::vector<uint8_t> rgb(size_t(pixels * 3));
    if (stream->read(rgb.data(), rgb.size()))
        header->rgb = std::move(rgb);
    // A picture cut short leaves `rgb` empty, but the header's fields still count.
    return true;
}

} // namespace

bool read_state_header(const uint8_t* data, size_t size, SaveStateHeader* header) {
    // The whole block is a single piece; the second call reports the end.
    bool given = false;
    StateStream stream([&](const uint8_t** piece) -> size_t {
        if (given)
            return 0;
        given = true;
        *piece = data;
        return size;
    });
    return read_header(&stream, header);
}

bool read_state_file_header(const char* path, SaveStateHeader* header) {
    struct stat st;
    const int fd = open_regular_file(path, true, &st);
    if (fd < 0) {
        *header = SaveStateHeader();
        return false;
    }
    uint8_t buffer[64 * 1024];
    gsize total = 0;
    StateStream stream([&](const uint8_t** piece) -> size_t {
        // Tested before each read, so the total can pass the limit by less than one buffer.
        if (total >= kStateFileMaxRead)
            return 0;
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            // A read error is treated as the end of the input.
            if (got <= 0)
                return 0;
            total += gsize(got);
            *piece = buffer;
            return size_t(got);
        }
    });
    const bool ok = read_header(&stream, header);
    // Closed only after read_header, whose stream reads from `fd` on demand.
    close(fd);
    return ok;
}
