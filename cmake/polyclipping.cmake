# The integer polygon clipper (Clipper 6.4.2, Debian libpolyclipping-dev).
# Found through its pkg-config file (polyclipping.pc) where one is installed,
# otherwise in the usual places; MT_POLYCLIPPING_ROOT points at a build of it
# for cross builds, where the host's pkg-config file would name the wrong
# library.
set(MT_POLYCLIPPING_ROOT "" CACHE PATH "Prefix of a Clipper 6.4.2 build (include/polyclipping, lib)")

set(mt_polyclipping_include_hints ${MT_POLYCLIPPING_ROOT}/include)
set(mt_polyclipping_lib_hints ${MT_POLYCLIPPING_ROOT}/lib)
if(NOT MT_POLYCLIPPING_ROOT AND NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(MT_PC_POLYCLIPPING QUIET polyclipping)
  endif()
  if(MT_PC_POLYCLIPPING_FOUND)
    # The file names the folder that holds clipper.hpp; the sources include
    # it as polyclipping/clipper.hpp, from the folder above.
    foreach(dir IN LISTS MT_PC_POLYCLIPPING_INCLUDE_DIRS)
      list(APPEND mt_polyclipping_include_hints ${dir}/.. ${dir})
    endforeach()
    list(APPEND mt_polyclipping_lib_hints ${MT_PC_POLYCLIPPING_LIBRARY_DIRS})
  endif()
endif()

find_path(MT_POLYCLIPPING_INCLUDE polyclipping/clipper.hpp HINTS ${mt_polyclipping_include_hints})
find_library(MT_POLYCLIPPING_LIB NAMES polyclipping HINTS ${mt_polyclipping_lib_hints})
if(NOT MT_POLYCLIPPING_INCLUDE OR NOT MT_POLYCLIPPING_LIB)
  message(FATAL_ERROR "Clipper 6.4.2 not found: install libpolyclipping-dev (scripts/setup.sh)")
endif()
add_library(mt_polyclipping INTERFACE)
target_include_directories(mt_polyclipping SYSTEM INTERFACE ${MT_POLYCLIPPING_INCLUDE})
target_link_libraries(mt_polyclipping INTERFACE ${MT_POLYCLIPPING_LIB})
