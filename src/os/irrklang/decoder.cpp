#include "os/irrklang/detail.h"
#include "os/regularfile.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace irrklang::detail {

namespace {

// Longest sound accepted: about 50 minutes at 44.1 kHz, 512 MiB of samples.
constexpr uint64_t kMaxFrames = uint64_t(1) << 27;
constexpr sf_count_t kChunkFrames = 4096;

int16_t toSample(float value)
{
    if (!std::isfinite(value))
        return 0;
    const float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

SNDFILE* openFile(const char* path, SF_INFO& info, std::string& error)
{
    // Only a regular file: a FIFO in a sound's place would keep the loading thread waiting.
    const int fd = lyr::os::open_regular_file(path);
    if (fd < 0) {
        error = errno == EINVAL ? "not a regular file" : std::strerror(errno);
        return nullptr;
    }
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 1 || info.samplerate > 768000) {
        sf_close(file);
        error = "unsupported channel count or sample rate";
        return nullptr;
    }
    return file;
}

}  // namespace

bool decodeFile(const char* path, Pcm& out, std::string& error, double wholeUpToSeconds)
{
    SF_INFO info{};
    SNDFILE* file = openFile(path, info, error);
    if (!file)
        return false;

    const int channels = info.channels;
    std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * channels);
    out = Pcm{};
    out.rate = static_cast<unsigned int>(info.samplerate);
    // A longer file is only checked: its length from the header, and its first samples decode.
    const bool whole = !(info.frames > 0 && static_cast<double>(info.frames) > wholeUpToSeconds * info.samplerate);
    if (!whole && static_cast<uint64_t>(info.frames) > kMaxFrames) {
        sf_close(file);
        error = "sound is too long";
        return false;
    }
    if (whole && info.frames > 0 && static_cast<uint64_t>(info.frames) <= kMaxFrames)
        out.samples.reserve(static_cast<size_t>(info.frames) * 2);

    for (;;) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), kChunkFrames);
        if (got <= 0)
            break;
        if (!whole) {
            out.frames = static_cast<uint64_t>(got);
            break;
        }
        if (out.frames + static_cast<uint64_t>(got) > kMaxFrames) {
            sf_close(file);
            error = "sound is too long";
            return false;
        }
        // Mono plays on both sides at full level; beyond two channels only the front pair is kept.
        for (sf_count_t f = 0; f < got; ++f) {
            const float* frame = &chunk[static_cast<size_t>(f) * channels];
            out.samples.push_back(toSample(frame[0]));
            out.samples.push_back(toSample(channels > 1 ? frame[1] : frame[0]));
        }
        out.frames += static_cast<uint64_t>(got);
    }
    const int status = sf_error(file);
    sf_close(file);
    if (status != SF_ERR_NO_ERROR) {
        error = sf_error_number(status);
        return false;
    }
    if (out.frames == 0) {
        error = "no samples";
        return false;
    }
    if (!whole)
        out.frames = static_cast<uint64_t>(info.frames);
    return true;
}

}  // namespace irrklang::detail
