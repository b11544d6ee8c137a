# Writes a text file into a C header as a NUL-terminated char array, so that
# C and C++ programs share the file's bytes exactly (no escaping, any line
# ends). Only rewrites the header when its content changes.
#
# In a CMake project: include(cmake/text_header.cmake), then
#   mt_text_header(INPUT OUTPUT NAME)
# As a script:
#   cmake -DINPUT=file -DOUTPUT=header.h -DNAME=kName -P cmake/text_header.cmake

function(mt_text_header input output name)
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  # Sixteen bytes a line keeps the header readable in a diff.
  set(bytes "")
  set(pos 0)
  while(pos LESS hex_length)
    string(SUBSTRING "${hex}" ${pos} 32 chunk)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chunk "${chunk}")
    string(APPEND bytes "  ${chunk}\n")
    math(EXPR pos "${pos} + 32")
  endwhile()
  get_filename_component(file_name "${input}" NAME)
  string(MAKE_C_IDENTIFIER "MT_TEXT_${name}_H" guard)
  string(TOUPPER "${guard}" guard)
  set(text "/* Generated from ${file_name}; edit that file, not this one. */\n")
  string(APPEND text "#ifndef ${guard}\n#define ${guard}\n\n")
  string(APPEND text "static const char ${name}[] = {\n${bytes}  0};\n\n#endif\n")
  set(old "")
  if(EXISTS "${output}")
    file(READ "${output}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${output}" "${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED INPUT)
  if(NOT DEFINED OUTPUT OR NOT DEFINED NAME)
    message(FATAL_ERROR "text_header: give -DINPUT, -DOUTPUT and -DNAME")
  endif()
  mt_text_header("${INPUT}" "${OUTPUT}" "${NAME}")
endif()
