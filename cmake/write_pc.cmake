# Writes moltracore.pc for the prefix being installed to (run by
# `cmake --install`, where CMAKE_INSTALL_PREFIX is that prefix).
#   MT_PC_TEMPLATE, MT_PC_OUT           the template and the file to write
#   MT_INSTALL_LIBDIR, MT_INSTALL_INCLUDEDIR  the folders, below the prefix or absolute
#   MT_VERSION                          the library's version
get_filename_component(MT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
cmake_path(NORMAL_PATH MT_PC_PREFIX)
string(REGEX REPLACE "(.)/+$" "\\1" MT_PC_PREFIX "${MT_PC_PREFIX}")
foreach(dir LIBDIR INCLUDEDIR)
  set(path "${MT_INSTALL_${dir}}")
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
  if(IS_ABSOLUTE "${path}")
    set(MT_PC_${dir} "${path}")
  elseif(path STREQUAL "." OR path STREQUAL "")
    set(MT_PC_${dir} "\${prefix}")
  else()
    set(MT_PC_${dir} "\${prefix}/${path}")
  endif()
endforeach()
configure_file("${MT_PC_TEMPLATE}" "${MT_PC_OUT}" @ONLY)
