# The integer polygon clipper (Clipper 6.4.2, Debian libpolyclipping-dev).
# MT_POLYCLIPPING_ROOT points at a build of it for cross builds.
set(MT_POLYCLIPPING_ROOT "" CACHE PATH "Prefix of a Clipper 6.4.2 build (include/polyclipping, lib)")
find_path(MT_POLYCLIPPING_INCLUDE polyclipping/clipper.hpp
  HINTS ${MT_POLYCLIPPING_ROOT}/include)
find_library(MT_POLYCLIPPING_LIB NAMES polyclipping
  HINTS ${MT_POLYCLIPPING_ROOT}/lib)
if(NOT MT_POLYCLIPPING_INCLUDE OR NOT MT_POLYCLIPPING_LIB)
  message(FATAL_ERROR "Clipper 6.4.2 not found: install libpolyclipping-dev (scripts/setup.sh)")
endif()
add_library(mt_polyclipping INTERFACE)
target_include_directories(mt_polyclipping SYSTEM INTERFACE ${MT_POLYCLIPPING_INCLUDE})
target_link_libraries(mt_polyclipping INTERFACE ${MT_POLYCLIPPING_LIB})
