zolvane_add_fuzzer(script LIBS zolvane_quarnel)
