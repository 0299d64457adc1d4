zolvane_add_fuzzer(tracks LIBS zolvane_quarnel)
