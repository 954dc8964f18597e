# GNU Octave: the plug-ins built with mkoctfile against Octave's own mex.h,
# one target NAME_octave per plug-in, all of them and the toolbox's
# host-language files in toolbox-octave (target octave_toolbox).

# numtbx_octave_mex(TARGET OUTPUT file.mex SOURCES src... INCLUDES folder...)
# A target that builds one MEX file for Octave with mkoctfile.
function(numtbx_octave_mex target)
  cmake_parse_arguments(OCTAVE "" "OUTPUT" "SOURCES;INCLUDES" ${ARGN})
  numtbx_check_arguments(numtbx_octave_mex OCTAVE)
  set(include_flags "")
  set(headers "")
  foreach(dir ${OCTAVE_INCLUDES})
    list(APPEND include_flags -I${dir})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  get_filename_component(dir ${OCTAVE_OUTPUT} DIRECTORY)
  get_filename_component(file_name ${OCTAVE_OUTPUT} NAME)
  add_custom_command(
    OUTPUT ${OCTAVE_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E env "CXXFLAGS=${NUMTBX_HOST_CXXFLAGS}"
      ${NUMTBX_MKOCTFILE} --mex -DNUMTBX_HOST_OCTAVE -DNUMTBX_STATIC_HOST
      ${include_flags} ${OCTAVE_SOURCES} -o ${OCTAVE_OUTPUT}
    DEPENDS ${OCTAVE_SOURCES} ${headers}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "Building ${file_name} for Octave"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${OCTAVE_OUTPUT})
endfunction()

numtbx_find_host(NUMTBX_MKOCTFILE NAMES mkoctfile)
numtbx_find_host(NUMTBX_OCTAVE_CLI NAMES octave-cli octave)
if(NOT NUMTBX_MKOCTFILE OR NOT NUMTBX_OCTAVE_CLI)
  numtbx_missing_host("GNU Octave (mkoctfile, octave-cli)")
  return()
endif()

set(NUMTBX_OCTAVE_TOOLBOX ${CMAKE_BINARY_DIR}/toolbox-octave)
# Octave loads only this suffix.
set(NUMTBX_OCTAVE_MEX_SUFFIX .mex)
add_custom_target(octave_toolbox ALL)
numtbx_plugins(plugins)
foreach(name ${plugins})
  get_target_property(class ${name} NUMTBX_CLASS)
  get_target_property(sources ${name} NUMTBX_HOST_SOURCES)
  get_target_property(includes ${name} NUMTBX_INCLUDES)
  set(dir ${NUMTBX_OCTAVE_TOOLBOX})
  if(class)
    set(dir ${dir}/@${class}/private)
  endif()
  numtbx_octave_mex(${name}_octave OUTPUT ${dir}/${name}${NUMTBX_OCTAVE_MEX_SUFFIX} SOURCES ${sources} INCLUDES ${includes})
  add_dependencies(octave_toolbox ${name}_octave)
endforeach()
get_target_property(mfiles toolbox NUMTBX_MFILES)
foreach(entry ${mfiles})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 destination)
  configure_file(${source} ${NUMTBX_OCTAVE_TOOLBOX}/${destination} COPYONLY)
endforeach()
