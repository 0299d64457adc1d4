zolvane_add_bench(bench_framedump SOURCES bench_framedump.cpp bench_png.cpp
  LIBS zolvane_am zolvane_demo_frames PkgConfig::zlv_png)
