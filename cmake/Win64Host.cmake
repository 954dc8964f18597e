# 64-bit Windows: the same tree cross-built with mingw-w64 (a CMake tree of
# its own in win64-build, results in toolbox-win64 and win64), tested under
# wine.
include(ExternalProject)

numtbx_find_host(NUMTBX_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
numtbx_find_host(NUMTBX_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump)
numtbx_find_host(NUMTBX_WINE NAMES wine wine64)
if(NOT NUMTBX_MINGW_CXX)
  numtbx_missing_host("mingw-w64 cross compiler (Windows build)")
  return()
endif()

set(NUMTBX_WIN64_BUILD ${CMAKE_BINARY_DIR}/win64-build)
# Its build installs its toolbox folder (component toolbox) into this
# build's folder, as toolbox-win64.
ExternalProject_Add(win64
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${NUMTBX_WIN64_BUILD}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
    -DNUMTBX_OUTPUT_ROOT=${CMAKE_BINARY_DIR}
    -DCMAKE_BUILD_TYPE=
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
set(NUMTBX_WIN64_TOOLBOX ${CMAKE_BINARY_DIR}/toolbox-win64)
set(NUMTBX_WIN64_MEX_SUFFIX .mexw64)
set(NUMTBX_WIN64_MESSAGE_LIBRARY libnumtbx_msg.dll)
set(NUMTBX_WIN64_MEXHOST ${CMAKE_BINARY_DIR}/win64/mexhost.exe)
if(NOT NUMTBX_MINGW_OBJDUMP)
  numtbx_missing_host("x86_64-w64-mingw32-objdump")
endif()
if(NOT NUMTBX_WINE)
  numtbx_missing_host("wine (Windows tests)")
endif()
