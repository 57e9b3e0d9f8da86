// The blocks a browser's audio takes from the mixer: the mixer's frames unchanged at its own rate,
// split into the right channels; at other rates the same tone at the same pitch and the mixer's
// clock kept; the same sound whatever the block length; the peak of each block; and no more of
// the mixer rendered ahead than one of its blocks (a new sound waits no longer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/audio_format.h"
#include "platform/audio/device_block_source.h"
#include "platform/audio/mixer.h"

namespace tt {
namespace {

constexpr double kToneHz = 440.0;

class DeviceBlockSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<float> sine(static_cast<size_t>(0.5 * kAudioSampleRate));
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * kToneHz * static_cast<double>(i) /
                                                         kAudioSampleRate));
        tone_ = bank_.Add({"tone", sine, {0.5f, 4, 0.0f, 0.0f}});
    }

    // A mixer playing the tone from its first frame, panned hard left.
    Mixer& Playing(Mixer& m) {
        AudioCommand c;
        c.sound = tone_;
        c.pan = c.panTo = -1.0f;
        m.Send(c);
        return m;
    }

    // `frames` device frames, filled `block` at a time: left and right one after the other.
    static std::vector<float> Drain(DeviceBlockSource& s, int frames, std::vector<float>* right = nullptr) {
        std::vector<float> left;
        while (static_cast<int>(left.size()) < frames) {
            s.Fill();
            left.insert(left.end(), s.left(), s.left() + s.blockFrames());
            if (right) right->insert(right->end(), s.right(), s.right() + s.blockFrames());
        }
        left.resize(static_cast<size_t>(frames));
        if (right) right->resize(static_cast<size_t>(frames));
        return left;
    }

    // Rising zero crossings per second in [from, to) seconds of `x` at `rate`.
    static double Frequency(const std::vector<float>& x, int rate, double from, double to) {
        int crossings = 0;
        const auto a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
        for (size_t i = a + 1; i < b && i < x.size(); ++i) crossings += (x[i - 1] < 0.0f && x[i] >= 0.0f) ? 1 : 0;
        return crossings / (to - from);
    }

    SoundBank bank_;
    int tone_ = -1;
};

TEST_F(DeviceBlockSourceTest, AtTheMixersRateTheBlocksAreItsFramesUnchangedInTheirChannels) {
    Mixer direct(bank_, nullptr, 1);
    std::vector<float> expected(2 * 4096);
    Playing(direct).Render(expected.data(), 4096);

    Mixer m(bank_, nullptr, 1);
    DeviceBlockSource source(Playing(m), kAudioSampleRate, 1024);
    std::vector<float> right;
    const std::vector<float> left = Drain(source, 4096, &right);
    for (size_t f = 0; f < 4096; ++f) {
        ASSERT_EQ(left[f], expected[2 * f]) << "frame " << f;
        ASSERT_EQ(right[f], expected[2 * f + 1]) << "frame " << f;
    }
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 0.1f) << "the tone is panned left";
    EXPECT_LT(*std::max_element(right.begin(), right.end()), 1e-3f);
}

TEST_F(DeviceBlockSourceTest, AtOtherRatesTheToneKeepsItsPitchAndTheMixerItsClock) {
    for (const int rate : {44100, 22050, 32000, 96000}) {
        SCOPED_TRACE(rate);
        Mixer m(bank_, nullptr, 1);
        DeviceBlockSource source(Playing(m), rate, 512);
        const int frames = rate * 4 / 10;  // 0.4 s
        const std::vector<float> left = Drain(source, frames);
        EXPECT_NEAR(Frequency(left, rate, 0.05, 0.4), kToneHz, 5.0);
        // What the mixer rendered is what the device played, at most one mixer block ahead.
        const double played = static_cast<double>((frames + 511) / 512 * 512) * kAudioSampleRate / rate;
        EXPECT_GE(static_cast<double>(m.framesRendered()), played);
        EXPECT_LE(static_cast<double>(m.framesRendered()), played + Mixer::kBlockFrames + 2);
    }
}

TEST_F(DeviceBlockSourceTest, TheSoundDoesNotDependOnTheBlockLength) {
    for (const int rate : {kAudioSampleRate, 44100}) {
        SCOPED_TRACE(rate);
        Mixer a(bank_, nullptr, 1), b(bank_, nullptr, 1);
        DeviceBlockSource whole(Playing(a), rate, 8192);
        DeviceBlockSource pieces(Playing(b), rate, 137);
        EXPECT_EQ(Drain(whole, 8000), Drain(pieces, 8000)) << "no seam where one block ends and the next begins";
    }
}

TEST_F(DeviceBlockSourceTest, EachFillReturnsThePeakOfItsBlock) {
    Mixer m(bank_, nullptr, 1);
    DeviceBlockSource source(m, 44100, 256);
    EXPECT_EQ(source.Fill(), 0.0f) << "nothing plays";
    Playing(m);
    const float peak = source.Fill();
    float largest = 0.0f;
    for (int i = 0; i < source.blockFrames(); ++i)
        largest = std::max({largest, std::fabs(source.left()[i]), std::fabs(source.right()[i])});
    EXPECT_GT(peak, 0.0f);
    EXPECT_EQ(peak, largest);
}

}  // namespace
}  // namespace tt
