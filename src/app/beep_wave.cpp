#include "app/beep_wave.hpp"

#include <cstddef>

namespace traxplot {

std::vector<std::int16_t> BeepWave(int sample_rate) {
    if (sample_rate <= 0) return {};
    const int samples = static_cast<int>(static_cast<long long>(sample_rate) * BeepDurationMs / 1000);
    std::vector<std::int16_t> wave(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        // The half-period that sample i falls in, counted exactly at any sample rate.
        const long long half_periods = static_cast<long long>(i) * 2 * BeepFrequencyHz / sample_rate;
        const bool high = half_periods % 2 == 0;
        wave[static_cast<std::size_t>(i)] = high ? BeepAmplitude : static_cast<std::int16_t>(-BeepAmplitude);
    }
    return wave;
}

}  // namespace traxplot
