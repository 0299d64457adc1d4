zolvane_add_bench(bench_math SOURCES bench_math.cpp LIBS zolvane_math)
