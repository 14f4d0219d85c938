#pragma once

#include <cstddef>
#include <vector>

// Controls of the audio layer that sit outside the device interfaces: where its messages go, and
// devices that render only on request (tests read the exact samples instead of waiting for time).

namespace irrklang {

class ISoundEngine;

// Receives the layer's messages (one line each, no newline). Null restores the default, standard error.
using LogHandler = void (*)(const char* message);
void setLogHandler(LogHandler handler);

// Devices created while this is on mix only when renderFrames is called; update() then leaves time alone.
void setManualRendering(bool on);

// Sample rate of manually rendered devices; their output is interleaved stereo float.
constexpr unsigned int kManualRate = 44100;

// Mixes `frames` frames of a manually rendered device and returns them (2 floats a frame); empty for
// any other device.
std::vector<float> renderFrames(ISoundEngine* engine, std::size_t frames);

}  // namespace irrklang
