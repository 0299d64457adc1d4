// Per-frame math: curve evaluation (one binary search per call) against a linear scan
// over the same keys, and quaternion rotation (through the rotation matrix) against the
// plain quaternion sandwich product. Prints each ratio after the table.
#include "km_quat.h"
#include "km_splinebase.h"

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace zolvane::kelmora;

namespace {

using Key = SplineBaseKey<float>;
using Spline = SplineBase<float, Key>;

// Keys are spaced 0.5 apart, so 64 keys span times 0 to 31.5.
const int kKeys = 64;
const int kSamples = 1024;

Spline makeCurve()
{
    Spline s(Spline::TYPE_SMOOTH, true);
    unsigned state = 12345u;
    for (int i = 0; i < kKeys; ++i) {
        // A linear congruential step with unsigned wraparound and a fixed seed, so every run
        // builds the same curve.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state divided by 2^24 give a value in [0, 1).
        s.addKey(Key(i * 0.5f, (state >> 8) / 16777216.0f));
    }
    return s;
}

std::vector<float> sampleTimes()
{
    std::vector<float> times(kSamples);
    unsigned state = 777u;
    for (float& t : times) {
        state = state * 1664525u + 1013904223u;
        // Scaling [0, 1) by (64 - 1) * 0.5 = 31.5 keeps every sample time inside the key range.
        t = (state >> 8) / 16777216.0f * (kKeys - 1) * 0.5f;
    }
    return times;
}

// Baseline: the same Hermite segment, found by walking the keys from the front.
float linearScanValue(const Spline& s, float t)
{
    int n = s.getNumKeys();
    int i = 0;
    // The scan stops at n - 2, so key i + 1 always exists. Example, keys at 0, 0.5, 1.0, 1.5 and t
    // = 1.2: i moves past 0.5 and 1.0 and stops at the segment [1.0, 1.5]. It needs at least two
    // keys.
    while (i < n - 2 && s.getKey(i + 1).time < t)
        ++i;
    const Key& a = s.getKey(i);
    const Key& b = s.getKey(i + 1);
    // The segment parameter, for example (1.2 - 1.0) / 0.5 = 0.4. Two keys with equal times would
    // divide by zero.
    float u = (t - a.time) / (b.time - a.time);
    float u2 = u * u, u3 = u * u2;
    // Cubic Hermite basis: at u = 0 the result is a.value and at u = 1 it is b.value. The tangents
    // are used without scaling by the segment length.
    return a.value * (2.0f * u3 - 3.0f * u2 + 1.0f) + a.tangentOut * (u3 - 2.0f * u2 + u) +
           b.value * (3.0f * u2 - 2.0f * u3) + b.tangentIn * (u3 - u2);
}

void BM_SplineGetValue(benchmark::State& state)
{
    // The curve and the sample times are built outside the timed loop, so only evaluation is
    // measured.
    Spline s = makeCurve();
    std::vector<float> times = sampleTimes();
    for (auto _ : state)
        for (float t : times)
            benchmark::DoNotOptimize(s.getValue(t));
}

void BM_SplineLinearScan(benchmark::State& state)
{
    Spline s = makeCurve();
    std::vector<float> times = sampleTimes();
    for (auto _ : state)
        for (float t : times)
            benchmark::DoNotOptimize(linearScanValue(s, t));
}

std::vector<Vector3f> vectors()
{
    std::vector<Vector3f> v;
    for (int i = 0; i < kSamples; ++i)
        v.push_back(Vector3f(i * 0.01f, 1.0f - i * 0.002f, 0.5f));
    return v;
}

Quatf rotation()
{
    Quatf q(0.9f, 0.1f, -0.3f, 0.2f);
    // The sandwich q v q* is a pure rotation only for a unit quaternion, so both benchmarks rotate
    // by the normalized q.
    q.normalize();
    return q;
}

void BM_QuatRotate(benchmark::State& state)
{
    const Quatf q = rotation();
    std::vector<Vector3f> v = vectors();
    for (auto _ : state)
        for (const Vector3f& p : v)
            benchmark::DoNotOptimize(q.rotate(p));
}

void BM_QuatSandwich(benchmark::State& state)
{
    const Quatf q = rotation();
    // Computed once outside the loop. For a unit quaternion the conjugate is also the inverse.
    const Quatf c = q.getConjugate();
    std::vector<Vector3f> v = vectors();
    for (auto _ : state)
        for (const Vector3f& p : v)
            benchmark::DoNotOptimize(q * Quatf(0.0f, p.x, p.y, p.z) * c);
}

BENCHMARK(BM_SplineGetValue);
BENCHMARK(BM_SplineLinearScan);
BENCHMARK(BM_QuatRotate);
BENCHMARK(BM_QuatSandwich);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Records seconds per iteration for every run while it prints the usual table.
    zolvane::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto printRatio = [&](const char* what, const std::string& measured, const std::string& baseline) {
        // A benchmark left out by --benchmark_filter reads as 0, and its ratio is not printed.
        if (reporter.seconds(measured) > 0.0 && reporter.seconds(baseline) > 0.0)
            std::printf("ratio %s: %.3f (%s / %s)\n", what, reporter.ratio(measured, baseline), measured.c_str(),
                        baseline.c_str());
    };
    // Above 1 means getValue is slower than the linear scan.
    printRatio("spline getValue to linear scan", "BM_SplineGetValue", "BM_SplineLinearScan");
    printRatio("quaternion rotate to sandwich product", "BM_QuatRotate", "BM_QuatSandwich");
    benchmark::Shutdown();
    return 0;
}
