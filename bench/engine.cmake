zolvane_add_bench(bench_engine SOURCES bench_engine.cpp bench_png.cpp LIBS zolvane_engine_test_effect PkgConfig::zlv_png)
target_compile_definitions(bench_engine PRIVATE ZOLVANE_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
