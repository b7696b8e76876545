# Run by ctest before it runs anything: registers one ctest test per GoogleTest suite of
# the test program PROGRAM (of the tests folder FOLDER), named FOLDER.Suite and filtered
# to that suite. A program starts once per suite rather than once per test, since
# starting a sanitizer build's program costs more than most of its tests do. With
# BY_TEST, one ctest test per GoogleTest test instead, named FOLDER.Suite.Test, for
# tests that each take far longer than the start.
execute_process(
  COMMAND "${PROGRAM}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  # The program could not even list its tests: one test that runs it shows why.
  add_test("${FOLDER}.cannot_list_tests" "${PROGRAM}")
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suites stand at the start of a line and end with a dot ("Suite." or
  # "Prefix/Suite." or "Suite/0.  # TypeParam = ..."); tests are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT BY_TEST)
      add_test("${FOLDER}.${suite}" "${PROGRAM}" "--gtest_filter=${suite}.*")
      set_tests_properties("${FOLDER}.${suite}" PROPERTIES WORKING_DIRECTORY "${WORKING_DIRECTORY}")
    endif()
  elseif(BY_TEST AND line MATCHES "^  ([^ ]+)")
    set(test "${suite}.${CMAKE_MATCH_1}")
    add_test("${FOLDER}.${test}" "${PROGRAM}" "--gtest_filter=${test}")
    set_tests_properties("${FOLDER}.${test}" PROPERTIES WORKING_DIRECTORY "${WORKING_DIRECTORY}")
  endif()
endforeach()
