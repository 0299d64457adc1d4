# Read by ctest, not by the configure step (every test folder's include files start with it):
# the time factor, the one number every time bound of the tests is multiplied by, from the
# machine the tests run on now. The test TIMEOUTs, the scripts' waits and the C++ tests'
# deadlines and budgets are written for a quiet machine of 8 cores and a Release build; a
# slower one takes longer for all of them alike. ZOLVANE_TEST_TIME_FACTOR in the environment
# of ctest holds when it is set (a decimal above 0: 1, 2, 2.5); every test finds the factor
# in its own ZOLVANE_TEST_TIME_FACTOR.
# In: ZOLVANE_TEST_SANITIZED, whether the build has the sanitizers. Out: the variable
# ZOLVANE_TEST_TIME_FACTOR and zolvane_time_bounds().
if(NOT DEFINED ZOLVANE_TEST_TIME_FACTOR)
  if(NOT "$ENV{ZOLVANE_TEST_TIME_FACTOR}" STREQUAL "")
    set(_zolvane_factor "$ENV{ZOLVANE_TEST_TIME_FACTOR}")
    if(NOT _zolvane_factor MATCHES "^([0-9]+)(\\.([0-9]+))?$")
      message(FATAL_ERROR "ZOLVANE_TEST_TIME_FACTOR; not a decimal such as 1, 2 or 2.5 (${_zolvane_factor})")
    endif()
    # In hundredths, for the TIMEOUTs: the fraction cut to two digits.
    string(SUBSTRING "${CMAKE_MATCH_3}00" 0 2 _zolvane_hundredths)
    math(EXPR _zolvane_hundredths "${CMAKE_MATCH_1} * 100 + 1${_zolvane_hundredths} - 100")
    if(_zolvane_hundredths LESS 1)
      message(FATAL_ERROR "ZOLVANE_TEST_TIME_FACTOR; the factor must be 0.01 or more (${_zolvane_factor})")
    endif()
  else()
    # The cores the tests may use: nproc honours an affinity mask (taskset) as the scheduler
    # does.
    execute_process(COMMAND nproc OUTPUT_VARIABLE _zolvane_cores OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _zolvane_failed)
    if(_zolvane_failed OR NOT _zolvane_cores MATCHES "^[0-9]+$" OR _zolvane_cores LESS 1)
      set(_zolvane_cores 1)
    endif()
    # From the suite's times on this 8-core machine: the sanitizer build's GL tests took 1.9
    # times as long as the Release build's on the same two cores (single tests 1.2 to 3.3
    # times), so 2 for the sanitizers. On two cores the Release build's tests took 1.25 to 1.45
    # times as long as on six quiet ones (the test command builds the next build beside them,
    # a GL share keeps one core and a half busy), so 1.5 on two cores, 1.25 on three, and 2 on
    # one, where a GL share has less than it needs.
    if(_zolvane_cores EQUAL 1)
      set(_zolvane_hundredths 200)
    elseif(_zolvane_cores EQUAL 2)
      set(_zolvane_hundredths 150)
    elseif(_zolvane_cores EQUAL 3)
      set(_zolvane_hundredths 125)
    else()
      set(_zolvane_hundredths 100)
    endif()
    if(ZOLVANE_TEST_SANITIZED)
      math(EXPR _zolvane_hundredths "${_zolvane_hundredths} * 2")
    endif()
    # As a decimal: 2, 1.5, 1.25.
    math(EXPR _zolvane_whole "${_zolvane_hundredths} / 100")
    math(EXPR _zolvane_fraction "${_zolvane_hundredths} % 100 + 100")
    string(SUBSTRING "${_zolvane_fraction}" 1 2 _zolvane_fraction)
    string(REGEX REPLACE "0+$" "" _zolvane_fraction "${_zolvane_fraction}")
    if(_zolvane_fraction STREQUAL "")
      set(_zolvane_factor "${_zolvane_whole}")
    else()
      set(_zolvane_factor "${_zolvane_whole}.${_zolvane_fraction}")
    endif()
  endif()
  set(ZOLVANE_TEST_TIME_FACTOR "${_zolvane_factor}")
  set(ZOLVANE_TEST_TIME_FACTOR_HUNDREDTHS "${_zolvane_hundredths}")
endif()

# zolvane_time_bounds(<tests> <seconds> <environment>): the tests (a list) get the environment
# with the factor in it, and a TIMEOUT of the seconds times the factor.
function(zolvane_time_bounds tests seconds environment)
  math(EXPR timeout "(${seconds} * ${ZOLVANE_TEST_TIME_FACTOR_HUNDREDTHS} + 99) / 100")
  set_tests_properties(${tests} PROPERTIES
    ENVIRONMENT "${environment};ZOLVANE_TEST_TIME_FACTOR=${ZOLVANE_TEST_TIME_FACTOR}"
    TIMEOUT ${timeout})
endfunction()
