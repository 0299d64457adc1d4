// The arrangement of the demo's music, bar by bar, at one beat per 0.427433 seconds (the step
// of the rolling cube), 4 beats a bar: a calm intro, build-ups, three drops with a kick on
// every beat, a break, a calm part and an ending. The music generator plays it; the programme
// generator times the "beat it" trigger to its kicks and the sections to its bars.
#pragma once

namespace demo_music {

constexpr double kBeat = 0.427433; // seconds per beat
constexpr int kBeatsPerBar = 4;

// What plays in one bar.
struct Bar {
    unsigned kick; // bit b: a kick on beat b
    bool clap;     // claps on beats 2 and 4
    int hats;      // 0 none, 1 off-beat eighths, 2 sixteenths
    int bass;      // 0 none, 1 driving eighths, 2 one soft note per beat
    double pad;    // level of the chord pad
    bool arp;      // sixteenth arpeggio of the chord
    double build;  // 0 none, else the share 0..1 of a two-bar build-up done at the bar's start
};

constexpr unsigned kFour = 0xF;
constexpr Bar kIntro{0, false, 0, 0, 1.0, false, 0.0};
constexpr Bar kIntroHats{0, false, 1, 0, 1.0, false, 0.0};
constexpr Bar kBuildA{0, false, 1, 2, 0.8, false, 0.01};
constexpr Bar kBuildB{0, false, 2, 2, 0.8, false, 0.5};
constexpr Bar kDrop{kFour, true, 1, 1, 0.6, false, 0.0};
constexpr Bar kDropArp{kFour, true, 2, 1, 0.5, true, 0.0};
constexpr Bar kCalm{0, false, 0, 2, 1.0, true, 0.0};
constexpr Bar kHalf{0x5, false, 0, 2, 0.9, false, 0.0};
constexpr Bar kLast{0x1, false, 0, 0, 0.9, false, 0.0};
constexpr Bar kSilentPad{0, false, 0, 0, 0.8, false, 0.0};

// Bars 0-3 intro and build-up, 4-11 first drop, 12-13 break, 14-19 second drop, 20-25 calm,
// 26-27 build-up, 28-31 last drop, 32-35 ending.
inline const Bar kBars[] = {
    kIntro,   kIntroHats, kBuildA,  kBuildB,                                         // 0
    kDrop,    kDrop,      kDrop,    kDrop,      kDrop,    kDrop,    kDrop, kDropArp, // 4
    kBuildA,  kBuildB,                                                               // 12
    kDropArp, kDropArp,   kDropArp, kDropArp,   kDropArp, kDropArp,                  // 14
    kCalm,    kCalm,      kCalm,    kCalm,      kCalm,    kCalm,                     // 20
    kBuildA,  kBuildB,                                                               // 26
    kDropArp, kDropArp,   kDropArp, kDropArp,                                        // 28
    kHalf,    kHalf,      kLast,    kSilentPad,                                      // 32
};
constexpr int kBarCount = sizeof(kBars) / sizeof(kBars[0]);
constexpr double kBar = kBeat * kBeatsPerBar;

} // namespace demo_music
