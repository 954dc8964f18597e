# The toolbox: every plug-in and host-language file of this tree, recorded on
# the target `toolbox` (properties NUMTBX_PLUGINS, NUMTBX_MFILES and
# NUMTBX_MFILE_SOURCES), which builds them all. The builds for other hosts
# and the tests read the record from there and from each plug-in's own
# target.
#
# What ships is said by install rules, one component per toolbox folder
# (toolbox here and in the Windows build, toolbox_octave, release for the
# files beside them in the release archive, octave_pkg). The toolbox folder
# of this build, NUMTBX_TOOLBOX_DIR, is the install of component toolbox,
# made by the target toolbox once every plug-in is built, which also removes
# what the install did not write, so that it holds what ships and nothing
# else (cmake/InstallFolder.cmake).
#
# numtbx_install_folder(TARGET COMPONENT c PREFIX p FOLDER f): the target that
# installs component c under p into the toolbox folder f.
function(numtbx_install_folder target)
  cmake_parse_arguments(INSTALL "" "COMPONENT;PREFIX;FOLDER" "" ${ARGN})
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DCOMPONENT=${INSTALL_COMPONENT} -DPREFIX=${INSTALL_PREFIX}
      -DFOLDER=${INSTALL_FOLDER} -P ${PROJECT_SOURCE_DIR}/cmake/InstallFolder.cmake
    COMMENT "Installing ${INSTALL_COMPONENT} into ${INSTALL_FOLDER}"
    VERBATIM)
endfunction()
numtbx_install_folder(toolbox COMPONENT toolbox PREFIX ${NUMTBX_OUTPUT_ROOT} FOLDER ${NUMTBX_TOOLBOX_DIR})

# Fails the configure on arguments a function does not know.
function(numtbx_check_arguments function prefix)
  if(${prefix}_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${function}: unknown arguments: ${${prefix}_UNPARSED_ARGUMENTS}")
  endif()
  if(${prefix}_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "${function}: no value after ${${prefix}_KEYWORDS_MISSING_VALUES}")
  endif()
endfunction()

# numtbx_fp_check_flags(target): the check build's flags, after ours
# (numtbx_flags puts them last on a target marked so).
function(numtbx_fp_check_flags target)
  set_target_properties(${target} PROPERTIES NUMTBX_FP_CHECK ON)
endfunction()

# numtbx_dependency_files(VAR_SOURCES VAR_INCLUDES lib...): the sources and
# include folders that the libraries lib... (and the ones they link) bring,
# for the builds that do not go through CMake's targets: an INTERFACE
# library's sources, or those a compiled one records in
# NUMTBX_LIBRARY_SOURCES (crmath).
function(numtbx_dependency_files var_sources var_includes)
  set(sources "")
  set(includes "")
  foreach(lib ${ARGN})
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "numtbx_add_mex: DEPENDS ${lib} is not a library defined before the plug-in")
    endif()
    foreach(property INTERFACE_SOURCES NUMTBX_LIBRARY_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_LIBRARIES)
      get_target_property(${property} ${lib} ${property})
      if(NOT ${property})
        set(${property} "")
      endif()
    endforeach()
    numtbx_dependency_files(linked_sources linked_includes ${INTERFACE_LINK_LIBRARIES})
    list(APPEND sources ${INTERFACE_SOURCES} ${NUMTBX_LIBRARY_SOURCES} ${linked_sources})
    list(APPEND includes ${INTERFACE_INCLUDE_DIRECTORIES} ${linked_includes})
  endforeach()
  list(REMOVE_DUPLICATES sources)
  list(REMOVE_DUPLICATES includes)
  set(${var_sources} ${sources} PARENT_SCOPE)
  set(${var_includes} ${includes} PARENT_SCOPE)
endfunction()

# numtbx_add_mex(NAME SOURCES src... [DEPENDS lib...] [CLASS cls] [LARGE_DIMS] [MESSAGES] [NO_MEX])
#
# One plug-in for the host this tree is built for: a module library named
# NAME.mexa64 (Linux) or NAME.mexw64 (Windows) that exports only mexFunction
# (under symbol version MEX on Linux), installed (component toolbox) in the
# toolbox folder or in @CLASS/private below it.
#   DEPENDS     libraries the plug-in links or compiles in: their include
#               folders, and a library compiled once (crmath, probability)
#               or an INTERFACE library's sources
#   LARGE_DIMS  bind the 64-bit-dimension host functions (_730)
#   MESSAGES    link the toolbox message library
#   NO_MEX      do not link libmex
# The include path is the folder of the call, gateway/, the stand-in host's
# headers, crmath/ (for fp_strict.h) and what DEPENDS brings; nothing else.
# A help file NAME.m beside the call's CMakeLists.txt goes beside the plug-in.
#
# The entry file is NAME.cpp; the other sources are the plug-in's numeric
# routine, compiled once into the object library NAME_routine with the
# plug-in's own settings (and DEPENDS' sources), which the plug-in links and
# so may a test or a benchmark of the routine: its usage brings the include
# folders above and links what DEPENDS links (crmath). A plug-in of one
# source has no such library.
#
# What the builds with a host's own mex.h (Octave, its package, numtbx_build)
# and the binary contract test need is recorded on the target:
#   NUMTBX_HOST_SOURCES  absolute sources, with those of DEPENDS and, with
#                        MESSAGES, the message classes compiled in
#   NUMTBX_SOURCES       the same without the message classes
#   NUMTBX_INCLUDES      the include folders, in order
#   NUMTBX_CLASS, NUMTBX_LARGE_DIMS, NUMTBX_MESSAGES (0|1)
#   NUMTBX_CONTRACT      NAME:CLASS:LARGE_DIMS:MEX:MESSAGES (tests/binary/check_contract.sh)
function(numtbx_add_mex name)
  cmake_parse_arguments(PLUGIN "LARGE_DIMS;MESSAGES;NO_MEX" "CLASS" "SOURCES;DEPENDS" ${ARGN})
  numtbx_check_arguments(numtbx_add_mex PLUGIN)
  if(NOT PLUGIN_SOURCES)
    message(FATAL_ERROR "numtbx_add_mex(${name}): no SOURCES")
  endif()
  # A keyword this function does not know, written after SOURCES, would be
  # read as a source file.
  foreach(source ${PLUGIN_SOURCES})
    if(source MATCHES "^[A-Z][A-Z0-9_]*$")
      message(FATAL_ERROR "numtbx_add_mex(${name}): unknown keyword ${source}")
    endif()
  endforeach()

  set(dir "${NUMTBX_TOOLBOX_FOLDER}")
  if(PLUGIN_CLASS)
    set(dir "${dir}/@${PLUGIN_CLASS}/private")
  endif()

  set(entry "")
  set(routine_sources "")
  foreach(source ${PLUGIN_SOURCES})
    get_filename_component(leaf "${source}" NAME)
    if(leaf STREQUAL "${name}.cpp")
      set(entry "${source}")
    else()
      list(APPEND routine_sources "${source}")
    endif()
  endforeach()
  if(NOT entry)
    message(FATAL_ERROR "numtbx_add_mex(${name}): no entry file ${name}.cpp among the SOURCES")
  endif()

  # The host's libraries; mx brings its headers (host/include).
  set(host_libs mx)
  if(NOT PLUGIN_NO_MEX)
    list(APPEND host_libs mex)
  endif()
  if(PLUGIN_MESSAGES)
    list(APPEND host_libs numtbx_msg)
  endif()
  if(NOT WIN32)
    list(APPEND host_libs mat)
  endif()
  numtbx_dependency_files(dependency_sources dependency_includes ${PLUGIN_DEPENDS})
  # crmath/ for fp_strict.h, which every numeric source includes first.
  set(compile_includes ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/gateway ${PROJECT_SOURCE_DIR}/crmath)

  add_library(${name} MODULE ${entry})
  set(compiled ${name})
  set(libs ${host_libs} ${PLUGIN_DEPENDS})
  if(routine_sources)
    add_library(${name}_routine OBJECT ${routine_sources})
    # DEPENDS privately, so that the sources of an INTERFACE library are
    # compiled here alone; the plug-in and the routine's tests still link
    # what it links (crmath).
    target_link_libraries(${name}_routine PRIVATE ${libs})
    target_include_directories(${name}_routine PUBLIC ${compile_includes} ${dependency_includes})
    set_target_properties(${name}_routine PROPERTIES
      POSITION_INDEPENDENT_CODE ON
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
    list(APPEND compiled ${name}_routine)
    set(libs ${host_libs} ${name}_routine)
  endif()
  target_include_directories(${name} PRIVATE ${compile_includes})
  foreach(target ${compiled})
    if(PLUGIN_LARGE_DIMS)
      target_compile_definitions(${target} PRIVATE NUMTBX_LARGE_DIMS)
    endif()
    numtbx_fp_check_flags(${target})
  endforeach()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX "${NUMTBX_MEX_SUFFIX}"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    SKIP_BUILD_RPATH ON)
  install(TARGETS ${name} LIBRARY DESTINATION "${dir}" COMPONENT toolbox)

  if(WIN32)
    # The real host supplies no C++ runtime: carry what the plug-in needs.
    target_link_options(${name} PRIVATE -static -Wl,--exclude-all-symbols)
  else()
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
    # in the plug-in's own folder (the file itself: on Windows not its
    # import library).
    install(PROGRAMS $<TARGET_FILE:numtbx_msg> DESTINATION "${dir}" COMPONENT toolbox)
    if(NOT WIN32)
      set_target_properties(${name} PROPERTIES
        SKIP_BUILD_RPATH OFF BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
    endif()
  endif()

  set(sources "")
  foreach(source ${PLUGIN_SOURCES})
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sources "${source}")
  endforeach()
  list(APPEND sources ${dependency_sources})
  set(includes ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/gateway ${PROJECT_SOURCE_DIR}/host/include
    ${PROJECT_SOURCE_DIR}/crmath ${dependency_includes})
  if(PLUGIN_MESSAGES)
    list(APPEND includes ${PROJECT_SOURCE_DIR}/messages)
  endif()
  list(REMOVE_DUPLICATES includes)
  # A build with the host's own mex.h links no message library of ours: its
  # classes and their base are compiled into the plug-in.
  set(host_sources ${sources})
  if(PLUGIN_MESSAGES)
    list(APPEND host_sources ${PROJECT_SOURCE_DIR}/messages/messages.cpp ${PROJECT_SOURCE_DIR}/host/base_msg_id.cpp)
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
  set_target_properties(${name} PROPERTIES
    NUMTBX_SOURCES "${sources}"
    NUMTBX_HOST_SOURCES "${host_sources}"
    NUMTBX_INCLUDES "${includes}"
    NUMTBX_CLASS "${PLUGIN_CLASS}"
    NUMTBX_LARGE_DIMS ${large}
    NUMTBX_MESSAGES ${msg}
    NUMTBX_CONTRACT "${name}:${PLUGIN_CLASS}:${large}:${mex}:${msg}")
  add_dependencies(toolbox ${name})
  set_property(TARGET toolbox APPEND PROPERTY NUMTBX_PLUGINS ${name})

  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${name}.m")
    set(help_dest "")
    if(PLUGIN_CLASS)
      set(help_dest DEST "@${PLUGIN_CLASS}/private")
    endif()
    numtbx_add_mfiles(${help_dest} FILES "${name}.m")
  endif()
endfunction()

# numtbx_add_mfiles([DEST folder] FILES file...)
#
# Host-language files of the toolbox (help, classes, Contents.m), installed
# in the toolbox folder (below DEST) and recorded for the Octave toolbox and
# the Octave package: the paths in the toolbox folder in NUMTBX_MFILES of
# target toolbox, their sources, in the same order, in NUMTBX_MFILE_SOURCES.
function(numtbx_add_mfiles)
  cmake_parse_arguments(MFILES "" "DEST" "FILES" ${ARGN})
  numtbx_check_arguments(numtbx_add_mfiles MFILES)
  set(sources "")
  foreach(file ${MFILES_FILES})
    get_filename_component(source "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(file_name "${source}" NAME)
    set(destination "${file_name}")
    if(MFILES_DEST)
      set(destination "${MFILES_DEST}/${file_name}")
    endif()
    set_property(TARGET toolbox APPEND PROPERTY NUMTBX_MFILES "${destination}")
    set_property(TARGET toolbox APPEND PROPERTY NUMTBX_MFILE_SOURCES "${source}")
    list(APPEND sources "${source}")
  endforeach()
  numtbx_install_mfiles_to(toolbox "${NUMTBX_TOOLBOX_FOLDER}" "${MFILES_DEST}" ${sources})
endfunction()

# numtbx_install_mfiles(DESTINATION folder COMPONENT component): every
# host-language file recorded so far, installed below folder in the layout
# of the toolbox folder (the Octave toolbox, the Octave package's inst/).
function(numtbx_install_mfiles)
  cmake_parse_arguments(INSTALL "" "DESTINATION;COMPONENT" "" ${ARGN})
  numtbx_check_arguments(numtbx_install_mfiles INSTALL)
  get_target_property(destinations toolbox NUMTBX_MFILES)
  get_target_property(sources toolbox NUMTBX_MFILE_SOURCES)
  foreach(destination source IN ZIP_LISTS destinations sources)
    get_filename_component(dir "${destination}" DIRECTORY)
    numtbx_install_mfiles_to(${INSTALL_COMPONENT} "${INSTALL_DESTINATION}" "${dir}" "${source}")
  endforeach()
endfunction()

# numtbx_install_mfiles_to(component root subfolder file...)
function(numtbx_install_mfiles_to component root subfolder)
  set(destination "${root}")
  if(subfolder)
    set(destination "${destination}/${subfolder}")
  endif()
  install(FILES ${ARGN} DESTINATION "${destination}" COMPONENT ${component})
endfunction()

# numtbx_plugins(VAR): the names (and targets) of every plug-in.
function(numtbx_plugins var)
  get_target_property(plugins toolbox NUMTBX_PLUGINS)
  set(${var} ${plugins} PARENT_SCOPE)
endfunction()

# numtbx_plugin_contracts(VAR): the NUMTBX_CONTRACT of every plug-in.
function(numtbx_plugin_contracts var)
  numtbx_plugins(plugins)
  set(contracts "")
  foreach(name ${plugins})
    get_target_property(contract ${name} NUMTBX_CONTRACT)
    list(APPEND contracts ${contract})
  endforeach()
  set(${var} ${contracts} PARENT_SCOPE)
endfunction()

# numtbx_toolbox_files(VAR SUFFIX suffix [MESSAGE_LIBRARY file]): what a
# toolbox folder for one host holds, and nothing else, as paths relative to
# it: each plug-in NAME.suffix (in @CLASS/private for a class's), the
# message library beside each plug-in that links it, every host-language file.
function(numtbx_toolbox_files var)
  cmake_parse_arguments(FILES "" "SUFFIX;MESSAGE_LIBRARY" "" ${ARGN})
  numtbx_check_arguments(numtbx_toolbox_files FILES)
  set(files "")
  numtbx_plugins(plugins)
  foreach(name ${plugins})
    get_target_property(class ${name} NUMTBX_CLASS)
    get_target_property(messages ${name} NUMTBX_MESSAGES)
    set(dir "")
    if(class)
      set(dir "@${class}/private/")
    endif()
    list(APPEND files "${dir}${name}${FILES_SUFFIX}")
    if(messages AND FILES_MESSAGE_LIBRARY)
      list(APPEND files "${dir}${FILES_MESSAGE_LIBRARY}")
    endif()
  endforeach()
  get_target_property(mfiles toolbox NUMTBX_MFILES)
  list(APPEND files ${mfiles})
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# numtbx_add_fixture(NAME SOURCES src... DIR folder [LARGE_DIMS] [NO_HOST] [OCTAVE folder])
#
# A plug-in of the tests or benchmarks, kept out of the toolbox: a module
# library NAME with the host's suffix in DIR, linked to libmx and libmex
# (NO_HOST: to nothing, a library that is no plug-in at all), with gateway/
# and the stand-in host's headers; on Windows the C++ runtime linked in, as
# for a plug-in. OCTAVE folder: also NAME.mex for Octave there (target
# NAME_octave), where the Octave build is configured.
function(numtbx_add_fixture name)
  cmake_parse_arguments(FIXTURE "LARGE_DIMS;NO_HOST" "DIR;OCTAVE" "SOURCES" ${ARGN})
  numtbx_check_arguments(numtbx_add_fixture FIXTURE)
  if(NOT FIXTURE_SOURCES OR NOT FIXTURE_DIR)
    message(FATAL_ERROR "numtbx_add_fixture(${name}): SOURCES and DIR are needed")
  endif()
  add_library(${name} MODULE ${FIXTURE_SOURCES})
  set(includes ${PROJECT_SOURCE_DIR}/gateway ${PROJECT_SOURCE_DIR}/host/include)
  target_include_directories(${name} PRIVATE ${includes})
  if(FIXTURE_LARGE_DIMS)
    target_compile_definitions(${name} PRIVATE NUMTBX_LARGE_DIMS)
  endif()
  if(NOT FIXTURE_NO_HOST)
    target_link_libraries(${name} PRIVATE mx mex)
  endif()
  if(WIN32)
    target_link_options(${name} PRIVATE -static)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX "${NUMTBX_MEX_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY "${FIXTURE_DIR}" RUNTIME_OUTPUT_DIRECTORY "${FIXTURE_DIR}")
  if(FIXTURE_OCTAVE AND TARGET octave_toolbox)
    set(sources "")
    foreach(source ${FIXTURE_SOURCES})
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND sources "${source}")
    endforeach()
    numtbx_octave_mex(${name}_octave OUTPUT ${FIXTURE_OCTAVE}/${name}.mex SOURCES ${sources} INCLUDES ${includes})
  endif()
endfunction()

# numtbx_write_function_list(LIST file INDEX file): what the toolbox offers,
# written by the configure for the tests, the benchmarks and the Octave
# package, so that none of them types the names again. Every plug-in
# (numtbx_add_mex) and every entry of toolbox/Contents.m.in, one line each:
#
#     NAME <TAB> KIND <TAB> CATEGORY
#
# KIND is plugin, private (a plug-in private to a class), function (a
# host-language file) or class; CATEGORY the heading of Contents.m that lists
# it (a private plug-in: that of its class). INDEX is pkg/INDEX.in with the
# categories and their names, the Octave package's INDEX. A plug-in that
# Contents.m does not list fails the configure.
function(numtbx_write_function_list)
  cmake_parse_arguments(LIST "" "LIST;INDEX" "" ${ARGN})
  numtbx_check_arguments(numtbx_write_function_list LIST)
  set(contents ${PROJECT_SOURCE_DIR}/toolbox/Contents.m.in)
  file(STRINGS ${contents} lines)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${contents} ${PROJECT_SOURCE_DIR}/pkg/INDEX.in)
  numtbx_plugins(plugins)
  get_target_property(mfiles toolbox NUMTBX_MFILES)
  set(category "")
  set(categories "")
  set(listed "")
  set(text "# NAME\tKIND\tCATEGORY: written by the configure (numtbx_write_function_list)\n")
  foreach(line ${lines})
    # A heading: "% Correlation", its entries "%   NAME  - what it does".
    if(line MATCHES "^% ([A-Z][a-z]+( [a-z]+)*)$")
      set(category "${CMAKE_MATCH_1}")
      list(APPEND categories "${category}")
      set(NUMTBX_INDEX_${category} "")
    elseif(category AND line MATCHES "^%   ([A-Za-z][A-Za-z0-9_]*) +- ")
      set(name ${CMAKE_MATCH_1})
      if(name IN_LIST plugins)
        set(kind plugin)
      elseif("${mfiles}" MATCHES "(^|;)@${name}/${name}\\.m(;|$)")
        set(kind class)
      elseif("${mfiles}" MATCHES "(^|;)${name}\\.m(;|$)")
        set(kind function)
      else()
        message(FATAL_ERROR "toolbox/Contents.m.in lists ${name}, which the toolbox does not hold")
      endif()
      string(APPEND text "${name}\t${kind}\t${category}\n")
      string(APPEND NUMTBX_INDEX_${category} " ${name}\n")
      set(category_of_${name} "${category}")
      list(APPEND listed ${name})
    elseif(NOT line MATCHES "^%   ")
      set(category "")
    endif()
  endforeach()
  foreach(name ${plugins})
    get_target_property(class ${name} NUMTBX_CLASS)
    if(class)
      if(NOT DEFINED category_of_${class})
        message(FATAL_ERROR "toolbox/Contents.m.in does not list the class ${class} of the plug-in ${name}")
      endif()
      string(APPEND text "${name}\tprivate\t${category_of_${class}}\n")
    elseif(NOT name IN_LIST listed)
      message(FATAL_ERROR "toolbox/Contents.m.in does not list the plug-in ${name}")
    endif()
  endforeach()
  # Written only when it changes, so that what reads it is not built again.
  file(CONFIGURE OUTPUT ${LIST_LIST} CONTENT "${text}")
  set(NUMTBX_INDEX_CATEGORIES "")
  foreach(category ${categories})
    string(APPEND NUMTBX_INDEX_CATEGORIES "${category}\n${NUMTBX_INDEX_${category}}")
  endforeach()
  string(REGEX REPLACE "\n$" "" NUMTBX_INDEX_CATEGORIES "${NUMTBX_INDEX_CATEGORIES}")
  configure_file(${PROJECT_SOURCE_DIR}/pkg/INDEX.in ${LIST_INDEX} @ONLY)
endfunction()
