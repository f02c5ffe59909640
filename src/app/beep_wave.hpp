#pragma once
// The beep of a refused key as the window plays it: a square wave of 800 Hz for 200 ms, as a PC
// speaker sounds it, computed for whatever sample rate the sound device gives.
#include <cstdint>
#include <vector>

namespace traxplot {

inline constexpr int BeepFrequencyHz = 800;
inline constexpr int BeepDurationMs = 200;
// The rate asked of the sound device; it may give another.
inline constexpr int BeepSampleRate = 22050;
inline constexpr std::int16_t BeepAmplitude = 2500;

// The beep's signed 16-bit mono samples at `sample_rate` samples a second.
std::vector<std::int16_t> BeepWave(int sample_rate);

}  // namespace traxplot
