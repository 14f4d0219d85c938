/*
 * Generates sine tones on disk and measures the level of samples already in memory, so that a test
 * can compare what was rendered with what was written. A test creates a TempDir first, takes paths
 * from it and passes them to the writers. The folder object must outlive every use of those files.
 */
#pragma once

// Sound files for the audio tests, written with libsndfile into a fresh temporary folder.

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace lyrtest {

// Tests fill this by position, as in {kWav16, 1, 44100, 0.02}, so the field order matters.
struct ToneShape {
    int format;          // libsndfile major | subtype
    int channels = 1;
    int rate = 44100;
    double seconds = 0.5;
    double amplitude = 0.5;
    double frequency = 441.0;
};

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

// Writes a sine tone; false when libsndfile refuses.
inline bool writeTone(const std::string& path, const ToneShape& tone)
{
    SF_INFO info{};
    info.samplerate = tone.rate;
    info.channels = tone.channels;
    info.format = tone.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Rounded because the product may fall just below a whole number: 0.3 s at 44100 gives 13230
    // frames.
    const auto frames = static_cast<sf_count_t>(std::llround(tone.seconds * tone.rate));
    std::vector<float> samples(static_cast<size_t>(frames) * tone.channels);
    for (sf_count_t f = 0; f < frames; ++f)
        for (int c = 0; c < tone.channels; ++c)
            samples[static_cast<size_t>(f) * tone.channels + c] = static_cast<float>(
                tone.amplitude * std::sin(2.0 * M_PI * tone.frequency * static_cast<double>(f) / tone.rate));
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A temporary folder removed with its content at the end of the scope.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X characters in place, so pattern then holds the real folder name;
        // on failure m_path stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "lyr-audio-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (std::filesystem::path(m_path) / name).string(); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Peak and RMS of one channel of interleaved stereo samples over [begin, end) frames.
struct Level {
    double peak = 0.0;
    double rms = 0.0;
};

inline Level measure(const std::vector<float>& stereo, size_t begin, size_t end, int channel)
{
    Level level;
    double sum = 0.0;
    for (size_t f = begin; f < end; ++f) {
        // Frame 3 of channel 1 is index 7; end * 2 must not exceed the vector's size.
        const double v = stereo[f * 2 + channel];
        level.peak = std::max(level.peak, std::fabs(v));
        sum += v * v;
    }
    // An empty range keeps both levels at zero instead of dividing by zero.
    if (end > begin)
        level.rms = std::sqrt(sum / static_cast<double>(end - begin));
    return level;
}

}  // namespace lyrtest
