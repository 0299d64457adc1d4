zolvane_add_fuzzer(xml LIBS zolvane_xml)
