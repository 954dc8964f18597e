# What a build does when a host or tool it tests with is missing: under CI
# (CI=true in the environment, or NUMTBX_REQUIRE_HOSTS) the configure fails;
# otherwise the host's build and tests are skipped and the skip is listed in
# skipped-hosts.txt, which make check prints. CI is read from the
# environment on every configure.
set(NUMTBX_REQUIRE_HOSTS "" CACHE STRING "Fail when Octave, the Windows cross compiler or wine is missing (true under CI=true)")
file(WRITE ${CMAKE_BINARY_DIR}/skipped-hosts.txt "")

# numtbx_missing_host(WHAT [SKIPPED text]): WHAT is missing; SKIPPED is the
# line for skipped-hosts.txt when it differs from WHAT.
function(numtbx_missing_host what)
  cmake_parse_arguments(MISSING "" "SKIPPED" "" ${ARGN})
  numtbx_check_arguments(numtbx_missing_host MISSING)
  set(require "${NUMTBX_REQUIRE_HOSTS}")
  if("$ENV{CI}" STREQUAL "true")
    set(require true)
  endif()
  if(require STREQUAL "true" OR require STREQUAL "1" OR require STREQUAL "ON")
    message(FATAL_ERROR "${what} is required (CI) but not found")
  endif()
  message(STATUS "${what} not found: its build and tests are skipped")
  if(NOT MISSING_SKIPPED)
    set(MISSING_SKIPPED "${what}")
  endif()
  file(APPEND ${CMAKE_BINARY_DIR}/skipped-hosts.txt "${MISSING_SKIPPED}\n")
endfunction()

# Hosts are looked for again on every configure, so that one installed after
# the first configure is used. A host is what PATH finds, so that PATH
# decides which one a build uses.
macro(numtbx_find_host variable)
  unset(${variable} CACHE)
  find_program(${variable} ${ARGN} NO_CMAKE_SYSTEM_PATH)
endmacro()
