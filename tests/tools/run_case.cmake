# Runs the moltra tool once and checks what it did.
#   MOLTRA     the tool
#   CASE       folder with args.txt (one argument per line) and, when given,
#              stdout.txt / stderr.txt (regular expressions the streams must match)
#   OUT        output folder of the case, emptied first
#   WORKDIR    where the tool runs
#   STATUS     expected exit status
#   GOLDEN     file the output must equal byte for byte; GOLDEN_OF names the
#              output ("stdout" or a path)
#   ABSENT     files that must not exist afterwards
#   KEEP       a file created before the run that must be unchanged after it
#   PRELOAD    a library loaded in front of the real one; FAKE its mode
#   STDIN      file that standard input reads (default: an empty input)
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(STRINGS "${CASE}/args.txt" args ENCODING UTF-8)
set(keep_text "existing content\n")
if(KEEP)
  file(WRITE "${KEEP}" "${keep_text}")
endif()

set(command "${MOLTRA}" ${args})
if(PRELOAD)
  set(command ${CMAKE_COMMAND} -E env "LD_PRELOAD=${PRELOAD}" "MOLTRA_FAKE=${FAKE}"
      "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1" "${MOLTRA}" ${args})
endif()
# Standard output goes to a file so that its bytes (CR LF line ends
# included) reach the comparisons unchanged.
set(stdout_file "${OUT}/stdout.txt")
if(NOT STDIN)
  set(STDIN "${OUT}/no_input.txt")
  file(WRITE "${STDIN}" "")
endif()
execute_process(COMMAND ${command} WORKING_DIRECTORY "${WORKDIR}" INPUT_FILE "${STDIN}"
  RESULT_VARIABLE rc OUTPUT_FILE "${stdout_file}" ERROR_VARIABLE err)
file(READ "${stdout_file}" out)

set(problems "")
if(NOT "${rc}" STREQUAL "${STATUS}")
  string(APPEND problems "exit status ${rc}, expected ${STATUS}\n")
endif()
foreach(stream stdout stderr)
  if(EXISTS "${CASE}/${stream}.txt")
    file(READ "${CASE}/${stream}.txt" pattern)
    string(REGEX REPLACE "\n$" "" pattern "${pattern}")
    if(stream STREQUAL "stdout")
      set(text "${out}")
    else()
      set(text "${err}")
    endif()
    if(NOT text MATCHES "${pattern}")
      string(APPEND problems "${stream} does not match: ${pattern}\n")
    endif()
  endif()
endforeach()
if(NOT "${STATUS}" STREQUAL "0")
  # A failure is one line on standard error.
  if(NOT err MATCHES "^moltra: [^\n]+\n$")
    string(APPEND problems "a failure must be one line 'moltra: ...' on standard error\n")
  endif()
endif()
if(GOLDEN)
  set(produced "${GOLDEN_OF}")
  if(GOLDEN_OF STREQUAL "stdout")
    set(produced "${stdout_file}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${GOLDEN}" "${produced}"
    RESULT_VARIABLE differs)
  if(differs)
    string(APPEND problems "${produced} differs from ${GOLDEN}\n")
  endif()
endif()
foreach(file IN LISTS ABSENT)
  if(EXISTS "${file}")
    string(APPEND problems "${file} must not have been written\n")
  endif()
endforeach()
if(KEEP)
  file(READ "${KEEP}" after)
  if(NOT after STREQUAL keep_text)
    string(APPEND problems "${KEEP} was changed\n")
  endif()
endif()
file(GLOB leftovers "${OUT}/.*.tmp")
if(leftovers)
  string(APPEND problems "temporary files left behind: ${leftovers}\n")
endif()

if(problems)
  message(FATAL_ERROR "moltra ${args}\n${problems}--- stdout:\n${out}--- stderr:\n${err}")
endif()
