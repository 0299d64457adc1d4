zolvane_add_bench(bench_demo SOURCES bench_demo.cpp LIBS zolvane_demo)
target_compile_definitions(bench_demo PRIVATE ZOLVANE_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
