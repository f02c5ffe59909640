// The window's beep: 200 ms of an 800 Hz square wave at whatever rate the sound device gives.
#if defined(TRAXPLOT_HAVE_WINDOW)
#include "app/beep_wave.hpp"

#include <gtest/gtest.h>

namespace traxplot {
namespace {

TEST(BeepWave, IsASquareWaveOfTheBeepsLength) {
    const std::vector<std::int16_t> wave = BeepWave(8000);
    ASSERT_EQ(wave.size(), 1600u);  // 200 ms at 8000 samples a second
    // 8000 / 1600 = 5 samples a half period: high, then low, then high again.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(wave[i], BeepAmplitude) << i;
    for (std::size_t i = 5; i < 10; ++i) EXPECT_EQ(wave[i], -BeepAmplitude) << i;
    EXPECT_EQ(wave[10], BeepAmplitude);
    EXPECT_EQ(wave.back(), -BeepAmplitude);
}

TEST(BeepWave, CountsHalfPeriodsExactlyAtAnyRate) {
    const std::vector<std::int16_t> wave = BeepWave(BeepSampleRate);
    ASSERT_EQ(wave.size(), 4410u);
    int changes = 0;
    for (std::size_t i = 1; i < wave.size(); ++i) changes += wave[i] != wave[i - 1] ? 1 : 0;
    // 160 periods in 200 ms: 320 half periods, so 319 changes between them.
    EXPECT_EQ(changes, 319);
}

TEST(BeepWave, NothingWithoutASampleRate) { EXPECT_TRUE(BeepWave(0).empty()); }

}  // namespace
}  // namespace traxplot
#endif
