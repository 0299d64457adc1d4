# The environment every test runs in, set on the tests themselves so that a plain `ctest` in
# either build passes with nothing exported: the sanitizers' options with the suppressions of
# the third-party leaks (harmless in a build without sanitizers), SDL's audio output that needs
# no sound device, and the software GL's worker threads on a shared machine.
# intercept_tls_get_addr=0: the leak check of GCC 12's sanitizers at exit scans the dynamic
# thread-local blocks of the libraries the GL driver loads, and sometimes a range that is no
# longer there ("Tracer caught signal 11" in ScanRangeForPointers, in most runs of some GL tests
# under ctest). Our code has no dynamic thread-local storage, so its leaks are found as before.
set(ZOLVANE_TEST_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "SDL_AUDIODRIVER=dummy"
  "LP_NUM_THREADS=2")

# zolvane_test_environment(): every test that add_test makes in the calling folder gets the
# environment when the folder's CMakeLists.txt ends, before what a test sets of its own.
function(zolvane_test_environment)
  get_property(scheduled DIRECTORY PROPERTY ZOLVANE_TEST_ENVIRONMENT_SCHEDULED)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY ZOLVANE_TEST_ENVIRONMENT_SCHEDULED TRUE)
    cmake_language(DEFER CALL _zolvane_folder_test_environment)
  endif()
endfunction()

function(_zolvane_folder_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} ENVIRONMENT own)
    set(environment ${ZOLVANE_TEST_ENVIRONMENT})
    if(own)
      list(APPEND environment ${own})
    endif()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# zolvane_gtest_environment(<target>): the same for the tests gtest_discover_tests finds in the
# target when ctest runs (their list is ${target}_TESTS). The discovery's PROPERTIES cannot
# carry a value that is a list, so a file included after the discovered tests sets it.
function(zolvane_gtest_environment target)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  file(WRITE "${file}"
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${ZOLVANE_TEST_ENVIRONMENT}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
