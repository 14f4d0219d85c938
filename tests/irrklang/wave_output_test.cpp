// Plays a tone through OpenAL Soft's wave-file backend and reads the rendered file back.

#include "os/irrklang/control.h"
#include "os/irrklang/irrklang.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tone.h"

using namespace irrklang;

namespace {

TEST(WaveOutput, PlaysTheToneAtTheSetVolume)
{
    lyrtest::TempDir dir;
    const std::string tonePath = dir.file("tone.wav");
    const std::string outPath = dir.file("out.wav");
    const std::string confPath = dir.file("alsoft.conf");
    ASSERT_TRUE(lyrtest::writeTone(tonePath, {lyrtest::kWav16, 1, 44100, 0.3, 0.8, 441.0}));
    {
        std::ofstream conf(confPath);
        conf << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = float32\nfrequency = 44100\n"
                "[wave]\nfile = " << outPath << "\n";
    }
    // OpenAL Soft reads these once, when this process first opens a device.
    setenv("ALSOFT_CONF", confPath.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    const float volume = 0.5f;
    ISoundEngine* engine = createIrrKlangDevice();
    ASSERT_NE(engine, nullptr);
    ISoundSource* source = engine->addSoundSourceFromFile(tonePath.c_str());
    ASSERT_NE(source, nullptr);
    source->setDefaultVolume(volume);
    ISound* sound = engine->play2D(source, false, false, true);
    ASSERT_NE(sound, nullptr);

    // The wave backend mixes in real time: wait for the end, bounded so that a stuck device fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!sound->isFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(sound->isFinished());
    sound->drop();
    engine->drop();  // closes the file

    SF_INFO info{};
    SNDFILE* file = sf_open(outPath.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(info.channels, 2);
    ASSERT_EQ(info.samplerate, 44100);
    std::vector<float> samples(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);

    // Find the tone and measure its steady middle part.
    size_t first = samples.size() / 2, last = 0;
    for (size_t f = 0; f < samples.size() / 2; ++f)
        if (std::fabs(samples[f * 2]) > 0.02f) {
            first = std::min(first, f);
            last = f;
        }
    ASSERT_LT(first, last);
    EXPECT_NEAR(static_cast<double>(last - first), 0.3 * 44100, 0.02 * 44100);
    const size_t begin = first + (last - first) / 4, end = last - (last - first) / 4;
    const double expected = 0.8 * volume;
    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        const lyrtest::Level level = lyrtest::measure(samples, begin, end, channel);
        EXPECT_NEAR(level.peak, expected, 0.02);
        EXPECT_NEAR(level.rms, expected / std::sqrt(2.0), 0.02);
    }
}

}  // namespace
