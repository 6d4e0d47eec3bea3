# The part of the MinGW-w64 toolchain files common to both targets; set
# ANSWER_CHECK_MINGW_TARGET (the compilers' prefix) and
# ANSWER_CHECK_WINE_LOADER (names of Wine's loader) before including it.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${ANSWER_CHECK_MINGW_TARGET})

# The POSIX thread model: GoogleTest needs std::mutex, which the win32
# model lacks. Linked statically, the product still needs no DLL of
# MinGW's (no libwinpthread-1.dll); scripts/test-windows.sh checks that.
set(CMAKE_C_COMPILER ${ANSWER_CHECK_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ANSWER_CHECK_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${ANSWER_CHECK_MINGW_TARGET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ANSWER_CHECK_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Target programs run under Wine: test discovery at build time and CTest.
# scripts/test-windows.sh passes its own launcher instead.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(ANSWER_CHECK_WINE NAMES ${ANSWER_CHECK_WINE_LOADER} PATHS /usr/lib/wine)
  if(ANSWER_CHECK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ANSWER_CHECK_WINE})
  endif()
endif()
