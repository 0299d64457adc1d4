zolvane_add_fuzzer(zip LIBS zolvane_am PkgConfig::zlv_minizip)
