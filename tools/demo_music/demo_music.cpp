// Synthesises the demo's music in A minor, bar by bar as demo_music_bars.h arranges it, and
// writes it as Ogg Vorbis.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "demo_music_bars.h"

namespace {

using namespace demo_music;

constexpr int kRate = 22050;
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

// A one-pole low-pass; high-passed signals are the input minus its output.
class LowPass {
public:
    explicit LowPass(double cutoff) : mK(1.0 - std::exp(-2.0 * kPi * cutoff / kRate)) {}
    double operator()(double in) { return mValue += (in - mValue) * mK; }

private:
    double mK;
    double mValue = 0.0;
};

// The kick's body sweeps down to 45 Hz, below every bass note, so it stands apart.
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

    // Am, F, C, G; the bass plays each chord's root (all at 87 Hz or above), the pad its triad.
    const int roots[4] = {45, 41, 48, 43};
    const int triads[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
    const double barLength = kBar;
    const double total = barLength * kBarCount;
    const int frames = static_cast<int>(std::lround(total * kRate));
    std::vector<float> samples(static_cast<size_t>(frames));
    Noise noise;
    LowPass hatLow(3000.0);
    LowPass snareLow(1500.0);
    LowPass riserLow(800.0);
    double riserPhase = 0.0;
    double peak = 0.0;
    std::vector<double> mix(static_cast<size_t>(frames));

    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const int barIndex = std::min(static_cast<int>(t / barLength), kBarCount - 1);
        const Bar& bar = kBars[barIndex];
        const double inBar = t - barIndex * barLength;
        const int beat = std::min(static_cast<int>(inBar / kBeat), kBeatsPerBar - 1);
        const double inBeat = inBar - beat * kBeat;
        const int chord = barIndex % 4;
        const double white = noise.next();

        double value = 0.0;
        if (bar.kick & (1u << beat))
            value += 0.9 * kick(inBeat);

        // Claps on beats 2 and 4: band-limited noise.
        const double highNoise = white - snareLow(white);
        if (bar.clap && (beat % 2) == 1)
            value += 0.25 * highNoise * std::exp(-inBeat * 25.0);

        // Hi-hats: high-passed noise on the off-beat, or on every sixteenth.
        const double hat = white - hatLow(white);
        const double hatStep = bar.hats == 2 ? kBeat / 4.0 : kBeat;
        const double hatOffset = bar.hats == 2 ? 0.0 : kBeat / 2.0;
        const double hatTime = std::fmod(inBeat - hatOffset + kBeat, hatStep);
        if (bar.hats > 0 && hatTime < 0.06)
            value += (bar.hats == 2 ? 0.10 : 0.16) * hat * std::exp(-hatTime * 60.0);

        // Bass: eighths with an octave jump on every other one, or one soft note per beat.
        const double bassFrequency = noteFrequency(roots[chord]);
        if (bar.bass == 1) {
            const double eighth = std::fmod(inBeat, kBeat / 2.0);
            const int step = static_cast<int>(inBeat / (kBeat / 2.0));
            const double f = bassFrequency * (step % 2 ? 2.0 : 1.0);
            value += 0.28 * softSaw(2.0 * kPi * f * t) * std::exp(-eighth * 6.0);
        } else if (bar.bass == 2) {
            value += 0.16 * softSaw(2.0 * kPi * bassFrequency * t) * std::exp(-inBeat * 3.0);
        }

        // Pad: the triad slightly detuned, swelling in over each bar.
        const double swell = 1.0 - std::exp(-inBar * 2.0);
        for (int note : triads[chord]) {
            const double f = noteFrequency(note);
            value += 0.05 * bar.pad * swell * (std::sin(2.0 * kPi * f * t) + std::sin(2.0 * kPi * f * 1.004 * t));
        }

        // Arpeggio: sixteenth plucks up the triad and its octave.
        if (bar.arp) {
            const double sixteenth = kBeat / 4.0;
            const int step = static_cast<int>(inBar / sixteenth);
            const double inStep = inBar - step * sixteenth;
            const int notes[4] = {triads[chord][0] + 12, triads[chord][1] + 12, triads[chord][2] + 12,
                                  triads[chord][0] + 24};
            const double f = noteFrequency(notes[step % 4]);
            value += 0.07 * std::sin(2.0 * kPi * f * t + 0.8 * std::sin(2.0 * kPi * f * 2.0 * t)) *
                     std::exp(-inStep * 14.0);
        }

        // Build-up over two bars: a snare roll that doubles its rate every half bar and a noise
        // riser with a rising tone, both growing into the drop.
        if (bar.build > 0.0) {
            const double done = std::min(bar.build + 0.5 * inBar / barLength, 1.0);
            const int perBeat = done < 0.25 ? 1 : done < 0.5 ? 2 : done < 0.75 ? 4 : 8;
            const double step = kBeat / perBeat;
            const double inHit = std::fmod(inBeat, step);
            value += (0.08 + 0.22 * done) * (highNoise + 0.5 * std::sin(2.0 * kPi * 190.0 * inHit)) *
                     std::exp(-inHit * 30.0);
            const double riser = white - riserLow(white);
            riserPhase += 2.0 * kPi * (200.0 + 600.0 * done * done) / kRate;
            value += done * done * (0.07 * riser + 0.05 * std::sin(riserPhase));
        }

        // The last bars fade the pad out to silence.
        const double fadeStart = total - 2.0 * barLength;
        const double fade = t < fadeStart ? 1.0 : std::max(0.0, 1.0 - (t - fadeStart) / (2.0 * barLength));
        const double edge = std::fmin(t / 0.05, 1.0);
        mix[static_cast<size_t>(i)] = value * fade * edge;
        peak = std::max(peak, std::fabs(mix[static_cast<size_t>(i)]));
    }
    const double gain = peak > 0.0 ? 0.89 / peak : 1.0;
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(mix[static_cast<size_t>(i)] * gain);

    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    double quality = 0.15;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    const sf_count_t written = sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    if (written != frames) {
        std::fprintf(stderr, "short write to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
