# The product: the 32-bit Windows build, cross-compiled with Debian's
# MinGW-w64 (package g++-mingw-w64-i686):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
#   cmake --build build-windows --target answer-check
# answer-check.exe is linked statically (see CMakeLists.txt): it needs no
# MinGW DLL, only the system's KERNEL32.dll and msvcrt.dll.
set(ANSWER_CHECK_MINGW_TARGET i686-w64-mingw32)
# Programs built for the target (the unit tests) run under 32-bit Wine.
set(ANSWER_CHECK_WINE_LOADER wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
