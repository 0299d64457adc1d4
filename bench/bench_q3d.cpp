// Scene-file loading: a generated file of about 50 MB (five 100k-vertex grids and many small
// spheres) loaded with q3d::Manager::load, against a plain memcpy of the same bytes.
// Prints the ratio and the throughput of both after the table.
#include "q3d_manager.h"
#include "q3dgen_files.h"
#include "q3dgen_shapes.h"

#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zolvane;

namespace {

const std::vector<char>& sceneBytes()
{
    // A static local is built once, on its first call. That call comes before BM_ManagerLoad's
    // timed loop, and later calls reuse the same bytes.
    static const std::vector<char> bytes = [] {
        std::vector<std::unique_ptr<q3d::Mesh>> meshes;
        for (int i = 0; i < 5; ++i)
            meshes.push_back(q3dgen::makeGrid("grid" + std::to_string(i), 316, 100));
        for (int i = 0; i < 160; ++i)
            meshes.push_back(q3dgen::makeSphere("sphere" + std::to_string(i), 3, 1 + i * 0.01f));
        std::vector<const q3d::Mesh*> pointers;
        for (const auto& mesh : meshes)
            pointers.push_back(mesh.get());
        // The pointers only borrow from meshes, which stay alive until the lambda returns.
        return q3dgen::meshFile(pointers);
    }();
    return bytes;
}

void BM_ManagerLoad(benchmark::State& state)
{
    const std::vector<char>& bytes = sceneBytes();
    for (auto _ : state) {
        // A new Manager each iteration, so every load starts empty and its destruction is timed as
        // well.
        q3d::Manager manager;
        manager.load(bytes.data(), static_cast<uint32_t>(bytes.size()));
        benchmark::DoNotOptimize(manager.getNumMeshes());
    }
    // Gives Google Benchmark the bytes per iteration, which it reports as a throughput column.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<char>& bytes = sceneBytes();
    std::vector<char> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        // Without DoNotOptimize and ClobberMemory the compiler could drop a copy whose result is
        // never read.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

BENCHMARK(BM_ManagerLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    zolvane::bench::TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.seconds("BM_ManagerLoad");
    const double copy = reporter.seconds("BM_Memcpy");
    // A zero means that benchmark did not run, for example because it was filtered out.
    if (load > 0.0 && copy > 0.0) {
        // Megabytes here are 1e6 bytes. Dividing them by seconds per iteration gives MB/s.
        const double megabytes = sceneBytes().size() / 1e6;
        std::printf("scene file: %.1f MB\n", megabytes);
        std::printf("load: %.0f MB/s, memcpy: %.0f MB/s\n", megabytes / load, megabytes / copy);
        // For example, 0.040 s per load against 0.010 s per copy prints 4.000, which is just at
        // the goal.
        std::printf("ratio scene load to memcpy: %.3f (BM_ManagerLoad / BM_Memcpy, goal at most 4)\n", load / copy);
    }
    benchmark::Shutdown();
    return 0;
}
