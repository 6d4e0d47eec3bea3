# The same Windows build for 64-bit Windows (package g++-mingw-w64-x86-64).
# Not the product: scripts/test-windows.sh tests with it under 64-bit Wine
# on machines that cannot run 32-bit x86 code at all.
set(ANSWER_CHECK_MINGW_TARGET x86_64-w64-mingw32)
set(ANSWER_CHECK_WINE_LOADER wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
