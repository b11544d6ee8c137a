# Installs the build into a temporary prefix and imports the installed
# module with no hint where the library is: it must load the library of
# that prefix.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
set(ENV{PYTHONPATH} ${prefix}/${MODULE_DIR})
unset(ENV{MOLTRACORE_LIBRARY})
unset(ENV{LD_LIBRARY_PATH})
# Sanitizer runtimes go to the interpreter only, not to cmake itself.
foreach(setting IN LISTS PYTHON_ENV)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${setting}")
  set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
endforeach()
execute_process(COMMAND ${PYTHON} -c
  "import moltracore as mt; print(mt.library_path()); print(mt.__file__); print(mt.version())"
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "import of the installed module failed (${rc}):\n${out}${err}")
endif()
string(REPLACE "\n" ";" lines "${out}")
list(GET lines 0 library)
list(GET lines 1 module)
string(FIND "${library}" "${prefix}/" at_library)
string(FIND "${module}" "${prefix}/" at_module)
if(NOT at_library EQUAL 0 OR NOT at_module EQUAL 0)
  message(FATAL_ERROR "the installed module did not load the installed library:\n${out}")
endif()
message(STATUS "${out}")
