# numtbx_add_mex(NAME SOURCES src... [CLASS cls] [LARGE_DIMS] [MESSAGES] [NO_MEX] [CRMATH])
#
# One plug-in for the host this tree is built for: a module library named
# NAME.mexa64 (Linux) or NAME.mexw64 (Windows) that exports only mexFunction
# (under symbol version MEX on Linux), placed in the toolbox folder or in
# @CLASS/private below it.
#   LARGE_DIMS  bind the 64-bit-dimension host functions (_730)
#   MESSAGES    link the toolbox message library
#   NO_MEX      do not link libmex
#   CRMATH      compile in the correctly rounded log, exp and powers (crmath/);
#               their sources join the recorded sources of the plug-in
# The call also records the plug-in for the Octave build (numtbx_octave_mex).
# A help file NAME.m beside the call's CMakeLists.txt goes beside the plug-in.
function(numtbx_add_mex name)
  cmake_parse_arguments(PLUGIN "LARGE_DIMS;MESSAGES;NO_MEX;CRMATH" "CLASS" "SOURCES" ${ARGN})
  if(PLUGIN_CRMATH)
    list(APPEND PLUGIN_SOURCES ${NUMTBX_CRMATH_SOURCES})
  endif()

  set(dir "${NUMTBX_TOOLBOX_DIR}")
  if(PLUGIN_CLASS)
    set(dir "${dir}/@${PLUGIN_CLASS}/private")
  endif()

  add_library(${name} MODULE ${PLUGIN_SOURCES})
  target_include_directories(${name} PRIVATE
    ${PROJECT_SOURCE_DIR}/gateway ${PROJECT_SOURCE_DIR}/host/include ${PROJECT_SOURCE_DIR}/special
    ${PROJECT_SOURCE_DIR}/correlation ${PROJECT_SOURCE_DIR}/crmath)
  if(PLUGIN_LARGE_DIMS)
    target_compile_definitions(${name} PRIVATE NUMTBX_LARGE_DIMS)
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX "${NUMTBX_MEX_SUFFIX}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    SKIP_BUILD_RPATH ON
    LIBRARY_OUTPUT_DIRECTORY "${dir}"
    RUNTIME_OUTPUT_DIRECTORY "${dir}")

  set(libs mx)
  if(NOT PLUGIN_NO_MEX)
    list(APPEND libs mex)
  endif()
  if(PLUGIN_MESSAGES)
    list(APPEND libs numtbx_msg)
  endif()
  if(WIN32)
    # The real host supplies no C++ runtime: carry what the plug-in needs.
    target_link_options(${name} PRIVATE -static -Wl,--exclude-all-symbols)
  else()
    list(APPEND libs mat)
    target_link_options(${name} PRIVATE -Wl,--no-as-needed
      "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/mex.map")
    if(NOT NUMTBX_SANITIZE)
      # Under the sanitizers the runtime comes from the program that loads
      # the plug-in, so its symbols are undefined here.
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${libs})
  if(PLUGIN_MESSAGES)
    # The toolbox's message library travels with the plug-in: a copy beside
    # it, found on Linux through the run path $ORIGIN, on Windows as a DLL
    # in the plug-in's own folder.
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:numtbx_msg> "${dir}"
      VERBATIM)
    if(NOT WIN32)
      set_target_properties(${name} PROPERTIES
        SKIP_BUILD_RPATH OFF BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
    endif()
  endif()

  set_property(GLOBAL APPEND PROPERTY NUMTBX_PLUGINS ${name})
  set(sources "")
  foreach(source ${PLUGIN_SOURCES})
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sources "${source}")
  endforeach()
  set_property(GLOBAL PROPERTY NUMTBX_PLUGIN_${name}_SOURCES ${sources})
  set_property(GLOBAL PROPERTY NUMTBX_PLUGIN_${name}_CLASS "${PLUGIN_CLASS}")
  set_property(GLOBAL PROPERTY NUMTBX_PLUGIN_${name}_MESSAGES "${PLUGIN_MESSAGES}")
  set_property(GLOBAL PROPERTY NUMTBX_PLUGIN_${name}_LARGE_DIMS "${PLUGIN_LARGE_DIMS}")
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${name}.m")
    set(help_dest "")
    if(PLUGIN_CLASS)
      set(help_dest "@${PLUGIN_CLASS}/private")
    endif()
    numtbx_add_mfiles(DEST "${help_dest}" FILES "${name}.m")
  endif()
  # What the binary contract test expects of the built file.
  set(relative "${name}${NUMTBX_MEX_SUFFIX}")
  if(PLUGIN_CLASS)
    set(relative "@${PLUGIN_CLASS}/private/${relative}")
  endif()
  set(large 0)
  set(mex 1)
  set(msg 0)
  if(PLUGIN_LARGE_DIMS)
    set(large 1)
  endif()
  if(PLUGIN_NO_MEX)
    set(mex 0)
  endif()
  if(PLUGIN_MESSAGES)
    set(msg 1)
  endif()
  set_property(GLOBAL APPEND PROPERTY NUMTBX_PLUGIN_CONTRACTS "${name}:${PLUGIN_CLASS}:${large}:${mex}:${msg}")
endfunction()

# numtbx_add_mfiles([DEST folder] FILES file...)
#
# Host-language files of the toolbox (help, classes, Contents.m), copied into
# the toolbox folder (below DEST) and recorded for the Octave toolbox and the
# Octave package as "source|destination".
function(numtbx_add_mfiles)
  cmake_parse_arguments(MFILES "" "DEST" "FILES" ${ARGN})
  foreach(file ${MFILES_FILES})
    get_filename_component(source "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(file_name "${source}" NAME)
    set(destination "${file_name}")
    if(MFILES_DEST)
      set(destination "${MFILES_DEST}/${file_name}")
    endif()
    configure_file("${source}" "${NUMTBX_TOOLBOX_DIR}/${destination}" COPYONLY)
    set_property(GLOBAL APPEND PROPERTY NUMTBX_MFILES "${source}|${destination}")
  endforeach()
endfunction()

# numtbx_host_mex_sources(NAME VAR): the sources of plug-in NAME for a build
# with the host's own mex.h (Octave, the package, numtbx_build). No message
# library of ours is linked there: its classes and their base are compiled
# into the plug-in.
function(numtbx_host_mex_sources name var)
  get_property(sources GLOBAL PROPERTY NUMTBX_PLUGIN_${name}_SOURCES)
  get_property(messages GLOBAL PROPERTY NUMTBX_PLUGIN_${name}_MESSAGES)
  if(messages)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/host/numtbx_msg/messages.cpp ${PROJECT_SOURCE_DIR}/host/base_msg_id.cpp)
  endif()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
