# GNU Octave: the plug-ins built with mkoctfile against Octave's own mex.h,
# one target NAME_octave per plug-in, installed with the toolbox's
# host-language files (component toolbox_octave) into toolbox-octave by the
# target octave_toolbox.

# numtbx_octave_mex(TARGET OUTPUT file.mex SOURCES src... INCLUDES folder...)
# A target that builds one MEX file for Octave with mkoctfile: each source
# compiled on its own, into a folder of the target's, with the compiler's
# list of the headers it read (-MD) as the object's dependencies, then linked.
function(numtbx_octave_mex target)
  cmake_parse_arguments(OCTAVE "" "OUTPUT" "SOURCES;INCLUDES" ${ARGN})
  numtbx_check_arguments(numtbx_octave_mex OCTAVE)
  set(include_flags "")
  foreach(dir ${OCTAVE_INCLUDES})
    list(APPEND include_flags -I${dir})
  endforeach()
  set(objects "")
  foreach(source ${OCTAVE_SOURCES})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
    set(object ${CMAKE_BINARY_DIR}/octave-objects/${target}/${rel}.o)
    get_filename_component(object_dir ${object} DIRECTORY)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${CMAKE_COMMAND} -E env "CXXFLAGS=${NUMTBX_HOST_CXXFLAGS} -MD -MF ${object}.d -MT ${object}"
        ${NUMTBX_MKOCTFILE} --mex -c -DNUMTBX_HOST_OCTAVE -DNUMTBX_STATIC_HOST
        ${include_flags} ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Compiling ${rel} for Octave (${target})"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  get_filename_component(dir ${OCTAVE_OUTPUT} DIRECTORY)
  get_filename_component(file_name ${OCTAVE_OUTPUT} NAME)
  add_custom_command(
    OUTPUT ${OCTAVE_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E env "CXXFLAGS=${NUMTBX_HOST_CXXFLAGS}"
      ${NUMTBX_MKOCTFILE} --mex ${objects} -o ${OCTAVE_OUTPUT}
    DEPENDS ${objects}
    COMMENT "Linking ${file_name} for Octave"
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
numtbx_install_folder(octave_toolbox COMPONENT toolbox_octave PREFIX ${CMAKE_BINARY_DIR} FOLDER ${NUMTBX_OCTAVE_TOOLBOX})
numtbx_plugins(plugins)
foreach(name ${plugins})
  get_target_property(class ${name} NUMTBX_CLASS)
  get_target_property(sources ${name} NUMTBX_HOST_SOURCES)
  get_target_property(includes ${name} NUMTBX_INCLUDES)
  set(dir toolbox-octave)
  if(class)
    set(dir ${dir}/@${class}/private)
  endif()
  set(output ${CMAKE_BINARY_DIR}/octave-plugins/${dir}/${name}${NUMTBX_OCTAVE_MEX_SUFFIX})
  numtbx_octave_mex(${name}_octave OUTPUT ${output} SOURCES ${sources} INCLUDES ${includes})
  install(PROGRAMS ${output} DESTINATION ${dir} COMPONENT toolbox_octave)
  add_dependencies(octave_toolbox ${name}_octave)
endforeach()
numtbx_install_mfiles(DESTINATION toolbox-octave COMPONENT toolbox_octave)
