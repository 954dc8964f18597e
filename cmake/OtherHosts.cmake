# The same plug-in sources for the hosts we did not write: GNU Octave (when
# mkoctfile is found) and 64-bit Windows (when the mingw-w64 cross compiler
# is found). Under CI every host must be there.
include(ExternalProject)

set(NUMTBX_REQUIRE_HOSTS "" CACHE STRING "Fail when Octave, the Windows cross compiler or wine is missing (true under CI=true)")
set(NUMTBX_SKIPPED_HOSTS "")

# Hosts are looked for again on every configure, so that one installed after
# the first configure is used; CI is read from the environment each time.
# A host is what PATH finds, so that PATH decides which one a build uses.
foreach(program NUMTBX_MINGW_CXX NUMTBX_MINGW_OBJDUMP NUMTBX_WINE NUMTBX_MKOCTFILE NUMTBX_OCTAVE_CLI)
  unset(${program} CACHE)
endforeach()

function(numtbx_missing_host what)
  set(require "${NUMTBX_REQUIRE_HOSTS}")
  if("$ENV{CI}" STREQUAL "true")
    set(require true)
  endif()
  if(require STREQUAL "true" OR require STREQUAL "1" OR require STREQUAL "ON")
    message(FATAL_ERROR "${what} is required (CI) but not found")
  endif()
  message(STATUS "${what} not found: its build and tests are skipped")
  set(NUMTBX_SKIPPED_HOSTS "${NUMTBX_SKIPPED_HOSTS}${what}\n" PARENT_SCOPE)
endfunction()

# --- Windows ---------------------------------------------------------------
find_program(NUMTBX_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++ NO_CMAKE_SYSTEM_PATH)
find_program(NUMTBX_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump NO_CMAKE_SYSTEM_PATH)
find_program(NUMTBX_WINE NAMES wine wine64 NO_CMAKE_SYSTEM_PATH)
if(NUMTBX_MINGW_CXX)
  ExternalProject_Add(win64
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/win64-build
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
      -DNUMTBX_OUTPUT_ROOT=${CMAKE_BINARY_DIR}
      -DCMAKE_BUILD_TYPE=
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
  set(NUMTBX_WIN64_TOOLBOX ${CMAKE_BINARY_DIR}/toolbox-win64)
  set(NUMTBX_WIN64_MEXHOST ${CMAKE_BINARY_DIR}/win64/mexhost.exe)
  if(NOT NUMTBX_MINGW_OBJDUMP)
    numtbx_missing_host("x86_64-w64-mingw32-objdump")
  endif()
  if(NOT NUMTBX_WINE)
    numtbx_missing_host("wine (Windows tests)")
  endif()
else()
  numtbx_missing_host("mingw-w64 cross compiler (Windows build)")
endif()

# --- GNU Octave ------------------------------------------------------------
find_program(NUMTBX_MKOCTFILE NAMES mkoctfile NO_CMAKE_SYSTEM_PATH)
find_program(NUMTBX_OCTAVE_CLI NAMES octave-cli octave NO_CMAKE_SYSTEM_PATH)
if(NUMTBX_MKOCTFILE AND NUMTBX_OCTAVE_CLI)
  set(NUMTBX_OCTAVE_TOOLBOX ${CMAKE_BINARY_DIR}/toolbox-octave)
  file(GLOB_RECURSE shared_headers CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/gateway/*.h ${PROJECT_SOURCE_DIR}/special/*.h
    ${PROJECT_SOURCE_DIR}/correlation/*.h ${PROJECT_SOURCE_DIR}/host/include/*.h
    ${PROJECT_SOURCE_DIR}/crmath/*.h)
  set(octave_mex_files "")
  get_property(plugins GLOBAL PROPERTY NUMTBX_PLUGINS)
  foreach(name ${plugins})
    numtbx_host_mex_sources(${name} sources)
    get_property(class GLOBAL PROPERTY NUMTBX_PLUGIN_${name}_CLASS)
    set(dir ${NUMTBX_OCTAVE_TOOLBOX})
    if(class)
      set(dir ${dir}/@${class}/private)
    endif()
    add_custom_command(
      OUTPUT ${dir}/${name}.mex
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -E env "CXXFLAGS=-O2 -ffp-contract=off -Wall"
        ${NUMTBX_MKOCTFILE} --mex -DNUMTBX_HOST_OCTAVE -DNUMTBX_STATIC_HOST
        -I${PROJECT_SOURCE_DIR}/gateway -I${PROJECT_SOURCE_DIR}/host/include
        -I${PROJECT_SOURCE_DIR}/special -I${PROJECT_SOURCE_DIR}/correlation
        -I${PROJECT_SOURCE_DIR}/crmath
        ${sources} -o ${dir}/${name}.mex
      DEPENDS ${sources} ${shared_headers}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      COMMENT "Building ${name}.mex for Octave"
      VERBATIM)
    list(APPEND octave_mex_files ${dir}/${name}.mex)
  endforeach()
  add_custom_target(octave_toolbox ALL DEPENDS ${octave_mex_files})
  get_property(mfiles GLOBAL PROPERTY NUMTBX_MFILES)
  foreach(entry ${mfiles})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 destination)
    configure_file(${source} ${NUMTBX_OCTAVE_TOOLBOX}/${destination} COPYONLY)
  endforeach()
else()
  numtbx_missing_host("GNU Octave (mkoctfile, octave-cli)")
endif()

file(WRITE ${CMAKE_BINARY_DIR}/skipped-hosts.txt "${NUMTBX_SKIPPED_HOSTS}")
