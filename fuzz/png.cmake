zolvane_add_fuzzer(png LIBS zolvane_am)
