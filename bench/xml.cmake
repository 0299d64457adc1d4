# The baselines are benchmark-only dependencies.
pkg_check_modules(ZOLVANE_TINYXML2 IMPORTED_TARGET tinyxml2)
pkg_check_modules(ZOLVANE_PUGIXML IMPORTED_TARGET pugixml)
if(ZOLVANE_TINYXML2_FOUND AND ZOLVANE_PUGIXML_FOUND)
  zolvane_add_bench(bench_xml SOURCES bench_xml.cpp
    LIBS zolvane_xml PkgConfig::ZOLVANE_TINYXML2 PkgConfig::ZOLVANE_PUGIXML)
else()
  message(WARNING "bench_xml needs tinyxml2 and pugixml (libtinyxml2-dev, libpugixml-dev)")
endif()
