# Cross build for 64-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64). The posix-threads variant provides std::mutex.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DMT_POLYCLIPPING_ROOT=<prefix of a MinGW build of Clipper 6.4.2>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MT_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${MT_MINGW_TRIPLE}-gcc-posix ${MT_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${MT_MINGW_TRIPLE}-g++-posix ${MT_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${MT_MINGW_TRIPLE}-windres)
find_program(CMAKE_AR NAMES ${MT_MINGW_TRIPLE}-ar)
find_program(CMAKE_RANLIB NAMES ${MT_MINGW_TRIPLE}-ranlib)

# Headers and libraries come from the MinGW tree and from the given Clipper
# prefix only, never from the build machine; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MT_MINGW_TRIPLE})
if(MT_POLYCLIPPING_ROOT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${MT_POLYCLIPPING_ROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

