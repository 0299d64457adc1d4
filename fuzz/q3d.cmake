zolvane_add_fuzzer(q3d LIBS zolvane_q3d)
