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

# The time bound of a test that sets no TIMEOUT of its own, in seconds on a quiet machine of 8
# cores in Release: a hang fails in minutes. Every TIMEOUT, a test's own too, is multiplied by
# the time factor when ctest runs (tests/support/ts_time_factor.cmake), and every test gets the
# factor in its environment. The longest GL test, 17 s in the sanitizer build, took 188 s
# beside 16 busy processes on 8 cores, which the factor does not see.
set(ZOLVANE_TEST_TIMEOUT 180)

# The start of a ctest-time include file: the factor, for this build.
string(CONCAT _zolvane_time_factor_include
  "set(ZOLVANE_TEST_SANITIZED ${ZOLVANE_SANITIZE})\n"
  "include([==[${PROJECT_SOURCE_DIR}/tests/support/ts_time_factor.cmake]==])\n")

# zolvane_test_environment(): every test that add_test makes in the calling folder gets the
# environment, before what a test sets of its own, and its time bound. ctest reads a folder's
# include files before the tests add_test made there, and the files of its subfolders after
# them: the bounds are set by a subfolder's (tests/support/ts_time_bounds), whose file is
# written when the folder's CMakeLists.txt ends.
function(zolvane_test_environment)
  get_property(scheduled DIRECTORY PROPERTY ZOLVANE_TEST_ENVIRONMENT_SCHEDULED)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY ZOLVANE_TEST_ENVIRONMENT_SCHEDULED TRUE)
    set(ZOLVANE_TIME_BOUNDS_FILE "${CMAKE_CURRENT_BINARY_DIR}/zolvane_time_bounds.cmake")
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support/ts_time_bounds ${CMAKE_CURRENT_BINARY_DIR}/zolvane_time_bounds)
    cmake_language(DEFER CALL _zolvane_folder_test_environment)
  endif()
endfunction()

function(_zolvane_folder_test_environment)
  set(content "${_zolvane_time_factor_include}")
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} ENVIRONMENT own)
    set(environment ${ZOLVANE_TEST_ENVIRONMENT})
    if(own)
      list(APPEND environment ${own})
    endif()
    get_test_property(${test} TIMEOUT seconds)
    if(NOT seconds)
      set(seconds ${ZOLVANE_TEST_TIMEOUT})
    endif()
    string(APPEND content "zolvane_time_bounds([==[${test}]==] ${seconds} [==[${environment}]==])\n")
  endforeach()
  file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/zolvane_time_bounds.cmake" "${content}")
endfunction()

# zolvane_gtest_environment(<target>): the same for the tests gtest_discover_tests finds in the
# target when ctest runs (their list is ${target}_TESTS), with the bound every GoogleTest test
# has. The discovery's PROPERTIES cannot carry a value that is a list, so a file included
# after the discovered tests sets it.
function(zolvane_gtest_environment target)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  string(CONCAT content "${_zolvane_time_factor_include}"
    "if(${target}_TESTS)\n"
    "  zolvane_time_bounds(\"\${${target}_TESTS}\" ${ZOLVANE_TEST_TIMEOUT} [==[${ZOLVANE_TEST_ENVIRONMENT}]==])\n"
    "endif()\n")
  file(WRITE "${file}" "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
