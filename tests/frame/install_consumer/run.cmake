# Installs the library into a temporary prefix, then builds and runs a small
# C consumer against it twice: once with find_package, once with pkg-config.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()

set(consumer ${SOURCE_DIR}/tests/frame/install_consumer)
# A sanitized library needs a consumer linked with the same runtime.
set(san_flags "")
if(SANITIZE)
  set(san_flags "-fsanitize=${SANITIZE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/build
  -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_C_FLAGS=${san_flags}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "consumer configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "consumer build failed")
endif()
execute_process(COMMAND ${WORK_DIR}/build/consumer RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "1.500\n")
  message(FATAL_ERROR "find_package consumer failed (${rc}): ${out}")
endif()

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig:${prefix}/lib64/pkgconfig")
  file(GLOB pcdirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
  foreach(d IN LISTS pcdirs)
    set(ENV{PKG_CONFIG_PATH} "${d}:$ENV{PKG_CONFIG_PATH}")
  endforeach()
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs moltracore
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know moltracore")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  execute_process(COMMAND cc ${san_flags} ${consumer}/consumer.c ${flags} -o ${WORK_DIR}/consumer_pc
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config consumer build failed")
  endif()
  string(REGEX MATCH "-L([^ ;]+)" _ "${flags}")
  set(ENV{LD_LIBRARY_PATH} "${CMAKE_MATCH_1}")
  execute_process(COMMAND ${WORK_DIR}/consumer_pc RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "1.500\n")
    message(FATAL_ERROR "pkg-config consumer failed (${rc}): ${out}")
  endif()

  # The README's rpath recipe: the program finds the library by itself.
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir moltracore
    OUTPUT_VARIABLE libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND cc ${san_flags} ${consumer}/consumer.c ${flags} -Wl,-rpath,${libdir}
    -o ${WORK_DIR}/consumer_rpath RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rpath consumer build failed")
  endif()
  unset(ENV{LD_LIBRARY_PATH})
  execute_process(COMMAND ${WORK_DIR}/consumer_rpath RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "1.500\n")
    message(FATAL_ERROR "rpath consumer failed (${rc}): ${out}${err}")
  endif()
endif()
