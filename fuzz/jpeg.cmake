zolvane_add_fuzzer(jpeg LIBS zolvane_am)
