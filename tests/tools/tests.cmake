# Tests of the moltra command-line tool, run as a process on the examples and
# on bad input. Each case: arguments, expected exit status, patterns for
# standard output and standard error, golden files, files that must not be
# written.
# The tool's directory is added after the tests; its target is named here
# before it exists, which generator expressions allow.
if(NOT MT_BUILD_CLI OR NOT EXISTS ${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt)
  return()
endif()

set(MOLTRA_CASES ${CMAKE_CURRENT_BINARY_DIR}/moltra_cases)
set(MOLTRA_TEST_DATA ${CMAKE_CURRENT_LIST_DIR}/data)
set(MOLTRA_GOLDEN ${CMAKE_CURRENT_LIST_DIR}/golden)
set(MOLTRA_SHARED_DATA ${MT_SHARED_DATA})

# Sets out to whether a file of the shared test data is there; where the
# data is required (MT_REQUIRE_SHARED_DATA) a missing one fails instead.
function(moltra_shared_exists file out)
  if(EXISTS ${file})
    set(${out} TRUE PARENT_SCOPE)
  elseif(MT_REQUIRE_SHARED_DATA)
    message(FATAL_ERROR "no shared test data file ${file} (MT_REQUIRE_SHARED_DATA is on)")
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# A stand-in library put in front of the real one to test how the tool
# handles failures and odd answers of the exports.
set(MOLTRA_FAKE_LIBRARY "")
if(UNIX AND NOT APPLE)
  add_library(moltra_fake_library SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_library.c)
  target_include_directories(moltra_fake_library PRIVATE ${PROJECT_SOURCE_DIR}/include)
  target_compile_options(moltra_fake_library PRIVATE -Wall -Wextra -Werror)
  set(MOLTRA_FAKE_LIBRARY $<TARGET_FILE:moltra_fake_library>)
endif()

# moltra_case(NAME STATUS n ARGS ... [STDOUT re] [STDERR re] [GOLDEN file]
#             [GOLDEN_OF stdout|path] [ABSENT files...] [KEEP path]
#             [FAKE mode] [SETUP fixture] [REQUIRES fixture] [STDIN file])
# In arguments and paths, @OUT@ is the case's output folder and @DATA@ the
# test data folder. FAKE runs the tool with the stand-in library in that mode.
# STDIN gives the file standard input reads (default: none).
function(moltra_case name)
  cmake_parse_arguments(C "" "STATUS;STDOUT;STDERR;GOLDEN;GOLDEN_OF;KEEP;FAKE;SETUP;REQUIRES;STDIN"
    "ARGS;ABSENT" ${ARGN})
  set(case_dir ${MOLTRA_CASES}/${name})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/moltra_out/${name})
  set(args_text "")
  foreach(a IN LISTS C_ARGS)
    string(REPLACE "@OUT@" "${out_dir}" a "${a}")
    string(REPLACE "@DATA@" "${MOLTRA_TEST_DATA}" a "${a}")
    string(APPEND args_text "${a}\n")
  endforeach()
  file(WRITE ${case_dir}/args.txt "${args_text}")
  foreach(stream STDOUT STDERR)
    string(TOLOWER ${stream} file)
    if(DEFINED C_${stream})
      file(WRITE ${case_dir}/${file}.txt "${C_${stream}}\n")
    else()
      file(REMOVE ${case_dir}/${file}.txt)
    endif()
  endforeach()
  string(REPLACE "@DATA@" "${MOLTRA_TEST_DATA}" C_STDIN "${C_STDIN}")
  foreach(var GOLDEN_OF KEEP ABSENT)
    string(REPLACE "@OUT@" "${out_dir}" C_${var} "${C_${var}}")
  endforeach()
  set(preload "")
  if(C_FAKE)
    if(NOT MOLTRA_FAKE_LIBRARY)
      return()
    endif()
    set(preload ${MOLTRA_FAKE_LIBRARY})
  endif()
  if(C_GOLDEN)
    set(C_GOLDEN ${MOLTRA_GOLDEN}/${C_GOLDEN})
  endif()
  add_test(NAME moltra_${name}
    COMMAND ${CMAKE_COMMAND} -DMOLTRA=$<TARGET_FILE:moltra> -DCASE=${case_dir} -DOUT=${out_dir}
      -DWORKDIR=${PROJECT_SOURCE_DIR} -DSTATUS=${C_STATUS} -DGOLDEN=${C_GOLDEN}
      -DGOLDEN_OF=${C_GOLDEN_OF} "-DABSENT=${C_ABSENT}" -DKEEP=${C_KEEP}
      -DPRELOAD=${preload} -DFAKE=${C_FAKE} -DSTDIN=${C_STDIN}
      -P ${CMAKE_CURRENT_LIST_DIR}/run_case.cmake)
  set_tests_properties(moltra_${name} PROPERTIES LABELS moltra TIMEOUT 120)
  if(C_SETUP)
    set_tests_properties(moltra_${name} PROPERTIES FIXTURES_SETUP ${C_SETUP})
  endif()
  if(C_REQUIRES)
    set_tests_properties(moltra_${name} PROPERTIES FIXTURES_REQUIRED ${C_REQUIRES})
  endif()
endfunction()

# Unit tests of the tool's own text checks, built from its sources; they
# need no library.
find_package(GTest REQUIRED)
add_executable(test_tools ${CMAKE_CURRENT_LIST_DIR}/program_words_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/post_messages_test.cpp
  ${PROJECT_SOURCE_DIR}/tools/moltra/program_words.cpp
  ${PROJECT_SOURCE_DIR}/tools/moltra/post_messages.cpp
  ${PROJECT_SOURCE_DIR}/tools/moltra/cli_error.cpp)
target_include_directories(test_tools PRIVATE ${PROJECT_SOURCE_DIR}/tools/moltra
  ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(test_tools PRIVATE GTest::gtest_main)
mt_warnings(test_tools)
gtest_discover_tests(test_tools DISCOVERY_TIMEOUT 60 PROPERTIES LABELS moltra)

include(${CMAKE_CURRENT_LIST_DIR}/cases.cmake)
