# Installs the build into a temporary prefix and uses it as a user would,
# told only where the prefix is (CMAKE_PREFIX_PATH, PKG_CONFIG_PATH, as the
# README says):
# - a C and a C++ program built with find_package, and again with pkg-config
#   (then also with the README's rpath recipe);
# - the .pc file's libdir is a plain path;
# - the installed tool's help names the installed documents, which are there;
# - the manual pages are installed and render (man -l, and man -M PREFIX).
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
load_cache(${BUILD_DIR} READ_WITH_PREFIX BUILT_ CMAKE_INSTALL_LIBDIR MT_BUILD_CLI MT_HELP2MAN)
set(libdir ${prefix}/${BUILT_CMAKE_INSTALL_LIBDIR})

set(consumer ${SOURCE_DIR}/tests/frame/install_consumer)
# A sanitized library needs a consumer linked with the same runtime.
set(san_flags "")
if(SANITIZE)
  set(san_flags "-fsanitize=${SANITIZE}")
endif()

# Runs a built consumer; it must print `expected`.
function(expect_run what program expected)
  execute_process(COMMAND ${program} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${expected}")
    message(FATAL_ERROR "${what} failed (${rc}): ${out}${err}")
  endif()
endfunction()
set(c_output "1.500\n")
set(cxx_output "2 placed on 1 sheet, version 1\n")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer} -B ${WORK_DIR}/build
  -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_C_FLAGS=${san_flags}" "-DCMAKE_CXX_FLAGS=${san_flags}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "consumer configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "consumer build failed")
endif()
expect_run("find_package consumer (C)" ${WORK_DIR}/build/consumer "${c_output}")
expect_run("find_package consumer (C++)" ${WORK_DIR}/build/consumer_cxx "${cxx_output}")

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} "${libdir}/pkgconfig")
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs moltracore
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know moltracore with PKG_CONFIG_PATH=${libdir}/pkgconfig")
  endif()
  # The folders are plain paths, as a user reads and passes them on.
  execute_process(COMMAND ${PKG_CONFIG} --variable=libdir moltracore
    OUTPUT_VARIABLE pc_libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${PKG_CONFIG} --variable=includedir moltracore
    OUTPUT_VARIABLE pc_includedir OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT pc_libdir STREQUAL libdir OR NOT pc_includedir STREQUAL "${prefix}/include")
    message(FATAL_ERROR "the .pc file gives libdir '${pc_libdir}' and includedir "
      "'${pc_includedir}', not ${libdir} and ${prefix}/include")
  endif()

  separate_arguments(flags UNIX_COMMAND "${flags}")
  execute_process(COMMAND cc ${san_flags} ${consumer}/consumer.c ${flags} -o ${WORK_DIR}/consumer_pc
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config consumer build failed")
  endif()
  execute_process(COMMAND c++ -std=c++17 ${san_flags} ${consumer}/consumer.cpp ${flags}
    -o ${WORK_DIR}/consumer_cxx_pc RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config C++ consumer build failed")
  endif()
  set(ENV{LD_LIBRARY_PATH} "${pc_libdir}")
  expect_run("pkg-config consumer (C)" ${WORK_DIR}/consumer_pc "${c_output}")
  expect_run("pkg-config consumer (C++)" ${WORK_DIR}/consumer_cxx_pc "${cxx_output}")

  # The README's rpath recipe: the program finds the library by itself.
  execute_process(COMMAND cc ${san_flags} ${consumer}/consumer.c ${flags} -Wl,-rpath,${pc_libdir}
    -o ${WORK_DIR}/consumer_rpath RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "rpath consumer build failed")
  endif()
  unset(ENV{LD_LIBRARY_PATH})
  expect_run("rpath consumer" ${WORK_DIR}/consumer_rpath "${c_output}")
endif()

if(NOT BUILT_MT_BUILD_CLI)
  return()
endif()
# The installed tool's help points at the documents installed with it.
set(docs ${prefix}/share/doc/moltracore)
execute_process(COMMAND ${prefix}/bin/moltra --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed moltra --help failed (${rc})")
endif()
string(REGEX MATCH "\nFormats[^\n]*: ([^\n]*)\n" _ "${help}")
if(NOT CMAKE_MATCH_1 STREQUAL "${docs}/cli.md")
  message(FATAL_ERROR "the installed tool's help names '${CMAKE_MATCH_1}' for the formats, "
    "not the installed ${docs}/cli.md:\n${help}")
endif()
foreach(doc cli.md post-language.md messages.md)
  if(NOT EXISTS ${docs}/${doc})
    message(FATAL_ERROR "${docs}/${doc} is not installed")
  endif()
endforeach()

# The build makes the pages unless it found no help2man (and says so).
if(BUILT_MT_HELP2MAN MATCHES "NOTFOUND$")
  message(STATUS "help2man was missing at build time: no manual pages to check")
  return()
endif()
set(man_dir ${prefix}/share/man)
find_program(MAN man)
foreach(page moltra moltra-nest moltra-gcode moltra-vectric moltra-post-info moltra-findspot moltra-eval)
  set(file ${man_dir}/man1/${page}.1)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is not installed")
  endif()
  string(TOUPPER ${page} title)
  file(READ ${file} source)
  if(NOT source MATCHES "\n\\.TH ${title} \"1\"")
    message(FATAL_ERROR "${file} has no manual page header .TH ${title} 1")
  endif()
  if(NOT MAN)
    continue()
  endif()
  # As a user reads it: man -l on the file, and man finding it below the prefix.
  foreach(way "-l;${file}" "-M;${man_dir};${page}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=200 MANPAGER=cat LC_ALL=C.UTF-8
      ${MAN} -P cat ${way} RESULT_VARIABLE rc OUTPUT_VARIABLE shown ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT shown MATCHES "^${title}\\(1\\)"
       OR NOT shown MATCHES "\nNAME\n +${page} +- ")
      message(FATAL_ERROR "man ${way} does not show the page (${rc}): ${err}\n${shown}")
    endif()
  endforeach()
  if(page STREQUAL "moltra-nest" AND NOT shown MATCHES "--sheet-width W.*--toolpath OUT.csv")
    message(FATAL_ERROR "man moltra-nest lacks the options of moltra nest --help:\n${shown}")
  endif()
  # Made at build time, the page names the folder the build installs to.
  if(page STREQUAL "moltra" AND NOT shown MATCHES "/share/doc/moltracore/cli.md")
    message(FATAL_ERROR "man moltra does not name the installed documents:\n${shown}")
  endif()
endforeach()
