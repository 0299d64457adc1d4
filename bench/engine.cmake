zolvane_add_bench(bench_engine SOURCES bench_engine.cpp bench_png.cpp
  LIBS zolvane_demo_frames PkgConfig::zlv_png)
