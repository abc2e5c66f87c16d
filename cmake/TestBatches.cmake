# Registers the tests of a gtest binary with ctest one suite to a process:
# "Suite.*" runs `binary --gtest_filter=Suite.*`. Starting a test process
# (loading Qt and the web engine, making the application object) costs more
# than most unit tests, several times more under the sanitizers. A failing
# test is still named by gtest in its suite's output, a crash or a hang by
# the "[ RUN      ]" line it left last.
#
# Suites listed in ALONE keep one process per test, as gtest_discover_tests
# registers them: their tests change what the process holds for good (the
# default locale, the language of the texts), or need a process of their own.
#
#   pelu_discover_test_batches(<target> TIMEOUT <seconds for one test>
#     [ALONE <suite>...] [SLOW <suite>... SLOW_TIMEOUT <seconds for one test>]
#     [PROPERTIES <name> <value>...])
#
# A SLOW suite's tests each get SLOW_TIMEOUT rather than TIMEOUT.
#
# A process that skipped a test (GTEST_SKIP) and failed none exits with
# skipCode, which ctest reads as skipped; gtest names the skipped tests, and
# why, in the process's output. ctest's SKIP_REGULAR_EXPRESSION would not do:
# a match marks the process skipped even when it failed, and one process of a
# suite may skip a test and fail another.
#
# The list is made as the binary is built, from its --gtest_list_tests.
# Run as a script (-P), this file writes that list.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  include("${SETTINGS}")
  execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
    TIMEOUT ${DISCOVERY_TIMEOUT} OUTPUT_VARIABLE listed RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listed}")
  endif()
  if(listed MATCHES "[][;]")
    message(FATAL_ERROR "a test name holds a bracket or a semicolon:\n${listed}")
  endif()
  string(REPLACE "\n" ";" lines "${listed}")
  set(suites)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(tests_${suite})
    elseif(line MATCHES "^  ([^ #]+)")
      list(APPEND tests_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  list(JOIN PROPERTIES " " PROPERTIES)
  # By the custom of test harnesses; the test main gives it only when asked.
  set(skipCode 77)
  set(script "")
  foreach(suite IN LISTS suites)
    # The suite as written in the source: a parameterised one carries its
    # instance's prefix and a typed one its type's number.
    string(REGEX REPLACE "^([^/]*/)?([^/]+)(/[0-9]+)?$" "\\2" bare "${suite}")
    set(bound ${TIMEOUT})
    if(bare IN_LIST SLOW)
      set(bound ${SLOW_TIMEOUT})
    endif()
    if(bare IN_LIST ALONE)
      foreach(test IN LISTS tests_${suite})
        string(APPEND script
          "add_test([==[${suite}.${test}]==] \"${EXECUTABLE}\" [==[--gtest_filter=${suite}.${test}]==] "
          "--gtest_also_run_disabled_tests)\n"
          "set_tests_properties([==[${suite}.${test}]==] PROPERTIES TIMEOUT ${bound} "
          "ENVIRONMENT PELU_TEST_SKIP_CODE=${skipCode} SKIP_RETURN_CODE ${skipCode} ${PROPERTIES})\n")
        if(suite MATCHES "^DISABLED_" OR test MATCHES "^DISABLED_")
          string(APPEND script "set_tests_properties([==[${suite}.${test}]==] PROPERTIES DISABLED TRUE)\n")
        endif()
      endforeach()
    else()
      # Every test of the suite may take its own bound; the bound of one
      # test that hangs is the process's own (see UnitTestMain.cpp).
      list(LENGTH tests_${suite} count)
      math(EXPR timeout "${bound} * ${count} + 60")
      string(APPEND script
        "add_test([==[${suite}.*]==] \"${EXECUTABLE}\" [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}.*]==] PROPERTIES TIMEOUT ${timeout} "
        "ENVIRONMENT [==[PELU_TEST_TIMEOUT=${bound};PELU_TEST_SKIP_CODE=${skipCode}]==] "
        "SKIP_RETURN_CODE ${skipCode} ${PROPERTIES})\n")
    endif()
  endforeach()
  file(WRITE "${CTEST_FILE}" "${script}")
  return()
endif()

function(pelu_discover_test_batches target)
  cmake_parse_arguments(arg "" "TIMEOUT;SLOW_TIMEOUT" "ALONE;SLOW;PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")
  # The values are written out rather than passed on the command line,
  # where lists would not survive.
  set(properties "")
  foreach(value IN LISTS arg_PROPERTIES)
    string(APPEND properties " [==[${value}]==]")
  endforeach()
  file(WRITE "${base}_settings.cmake"
    "set(DISCOVERY_TIMEOUT 120)\n"
    "set(TIMEOUT ${arg_TIMEOUT})\n"
    "set(ALONE ${arg_ALONE})\n"
    "set(SLOW ${arg_SLOW})\n"
    "set(SLOW_TIMEOUT ${arg_SLOW_TIMEOUT})\n"
    "set(PROPERTIES${properties})\n")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${base}_tests.cmake"
    COMMAND "${CMAKE_COMMAND}" -D "EXECUTABLE=$<TARGET_FILE:${target}>" -D "SETTINGS=${base}_settings.cmake"
      -D "CTEST_FILE=${base}_tests.cmake" -P "${CMAKE_SOURCE_DIR}/cmake/TestBatches.cmake"
    VERBATIM)
  file(WRITE "${base}_include.cmake"
    "if(EXISTS \"${base}_tests.cmake\")\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
