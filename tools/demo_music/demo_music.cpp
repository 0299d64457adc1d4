// Synthesises the demo's music: 24 seconds at 120 beats per minute in A minor (kick on every
// beat, hi-hat between them, a bass line and a pad of four chords), written as Ogg Vorbis.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kBeat = 0.5;      // seconds per beat
constexpr int kBeats = 48;         // 12 bars of 4 beats
constexpr double kPi = 3.14159265358979323846;

double noteFrequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A deterministic noise source, so the file is the same on every run.
class Noise {
public:
    double next()
    {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<double>(mState >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }

private:
    uint32_t mState = 12345u;
};

double kick(double t)
{
    if (t < 0.0 || t > 0.35)
        return 0.0;
    const double phase = 2.0 * kPi * (45.0 * t + 90.0 * (1.0 - std::exp(-t * 30.0)) / 30.0);
    return std::sin(phase) * std::exp(-t * 9.0);
}

double softSaw(double phase)
{
    // The first four harmonics of a sawtooth: warm rather than buzzing.
    double value = 0.0;
    for (int h = 1; h <= 4; ++h)
        value += std::sin(phase * h) / h;
    return value * 0.55;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.ogg>\n", argv[0]);
        return 2;
    }

    // Am, F, C, G; the bass plays each chord's root, the pad its triad.
    const int roots[4] = {45, 41, 48, 43};
    const int triads[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    const int frames = static_cast<int>(kBeats * kBeat * kRate);
    std::vector<float> samples(static_cast<size_t>(frames));
    Noise noise;
    double hatFilter = 0.0;

    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const int beat = static_cast<int>(t / kBeat);
        const double inBeat = t - beat * kBeat;
        const int chord = (beat / 4) % 4;

        double value = 0.9 * kick(inBeat);

        // Hi-hat: high-passed noise on the off-beat.
        const double hatTime = inBeat - kBeat * 0.5;
        const double white = noise.next();
        hatFilter += (white - hatFilter) * 0.3;
        if (hatTime >= 0.0 && hatTime < 0.08)
            value += 0.18 * (white - hatFilter) * std::exp(-hatTime * 60.0);

        // Bass: eighth notes on the chord's root, an octave jump on every other one.
        const double eighth = std::fmod(t, kBeat * 0.5);
        const int step = static_cast<int>(t / (kBeat * 0.5));
        const double bassFrequency = noteFrequency(roots[chord] + ((step % 2) ? 12 : 0));
        value += 0.28 * softSaw(2.0 * kPi * bassFrequency * t) * std::exp(-eighth * 6.0);

        // Pad: the triad, swelling in over each bar.
        const double inBar = std::fmod(t, kBeat * 4.0);
        const double swell = 1.0 - std::exp(-inBar * 2.0);
        for (int note : triads[chord])
            value += 0.07 * swell * std::sin(2.0 * kPi * noteFrequency(note) * t);

        // Fade in and out over the first and last second.
        const double total = kBeats * kBeat;
        const double edge = std::fmin(std::fmin(t, total - t), 1.0);
        samples[static_cast<size_t>(i)] = static_cast<float>(0.55 * value * edge);
    }

    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    double quality = 0.2;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    if (written != frames) {
        std::fprintf(stderr, "short write to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
