# `make octave-pkg`: dist/numtbx-VERSION.tar.gz, an Octave package that pkg
# install builds on the user's machine with mkoctfile. Everything in it comes
# from what the plug-ins recorded on their targets (numtbx_add_mex) and on
# the target toolbox (numtbx_add_mfiles): their sources, include folders and
# help and class files, installed as component octave_pkg and packed by
# CPack (numtbx_add_archive).
#
#   DESCRIPTION COPYING INDEX   package metadata (pkg/; COPYING is LICENSE)
#   inst/                       help files, Contents.m, @lowdiscset
#   doc/                        the accuracy report and its plots, which pkg
#                               install puts in the package's folder
#   src/Makefile                run by pkg: the plug-ins straight into inst/
#                               (inst/@CLASS/private), beside their help files,
#                               where the host looks for a plug-in's help
#   src/...                     the sources, in the layout of this tree
#   src/numtbx_sources.txt      the same plug-in list for numtbx_build
#   numtbx_build.m              builds the toolbox with a host's own mex command
#                               (toolbox/numtbx_build.m.in, with our flags)
set(NUMTBX_PKG_NAME numtbx-${PROJECT_VERSION})
# numtbx_install_report(COMPONENT component): the accuracy report and its
# plots, as doc/ of the package and of the release archive (cmake/Dist.cmake).
function(numtbx_install_report)
  cmake_parse_arguments(REPORT "" "COMPONENT" "" ${ARGN})
  numtbx_check_arguments(numtbx_install_report REPORT)
  file(GLOB plots CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/accuracy/*.png)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/accuracy.md DESTINATION doc COMPONENT ${REPORT_COMPONENT})
  install(FILES ${plots} DESTINATION doc/accuracy COMPONENT ${REPORT_COMPONENT})
endfunction()
set(pkg_generated ${CMAKE_BINARY_DIR}/pkg-generated)
string(TIMESTAMP NUMTBX_PKG_DATE "%Y-%m-%d" UTC)

set(pkg_sources "")
set(pkg_include_dirs "")
numtbx_plugins(plugins)
foreach(name ${plugins})
  get_target_property(dirs ${name} NUMTBX_INCLUDES)
  get_target_property(sources ${name} NUMTBX_HOST_SOURCES)
  list(APPEND pkg_include_dirs ${dirs})
  list(APPEND pkg_sources ${sources})
endforeach()
list(REMOVE_DUPLICATES pkg_include_dirs)
list(REMOVE_DUPLICATES pkg_sources)

# Headers: everything below the include folders, and beside the sources.
set(pkg_headers "")
foreach(dir ${pkg_include_dirs})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.hpp ${dir}/*.inc)
  list(APPEND pkg_headers ${found})
endforeach()
foreach(source ${pkg_sources})
  get_filename_component(dir ${source} DIRECTORY)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.hpp ${dir}/*.inc)
  list(APPEND pkg_headers ${found})
endforeach()
list(REMOVE_DUPLICATES pkg_headers)

function(numtbx_pkg_relative path var)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
  if(rel MATCHES "^\\.\\.")
    message(FATAL_ERROR "octave-pkg: ${path} lies outside the source tree")
  endif()
  set(${var} ${rel} PARENT_SCOPE)
endfunction()

set(header_list "")
foreach(file ${pkg_sources} ${pkg_headers})
  numtbx_pkg_relative(${file} rel)
  get_filename_component(rel_dir ${rel} DIRECTORY)
  install(FILES ${file} DESTINATION src/${rel_dir} COMPONENT octave_pkg)
  if(file IN_LIST pkg_headers)
    string(APPEND header_list " \\\n  ${rel}")
  endif()
endforeach()
set(manifest "# numtbx plug-ins: plugin NAME CLASS|- LARGE_DIMS(0|1) -IFOLDER... SOURCE...\n")

# src/Makefile: each plug-in's objects in a folder of their own, so that a
# parallel make never builds one object file for two plug-ins at once.
set(mk "# Run by Octave's pkg install (make in this folder, MKOCTFILE set by pkg).\n")
string(APPEND mk "MKOCTFILE ?= mkoctfile\n")
string(APPEND mk "# The arithmetic follows the written order of operations: no contraction\n")
string(APPEND mk "# into fused multiply-adds, no value-changing optimisation.\n")
string(APPEND mk "export CXXFLAGS := ${NUMTBX_HOST_CXXFLAGS}\n")
string(APPEND mk "FLAGS := -DNUMTBX_HOST_OCTAVE -DNUMTBX_STATIC_HOST\n")
string(APPEND mk "HEADERS :=${header_list}\n\n")
set(mk_all "")
set(mk_rules "")
set(mk_private "")
foreach(name ${plugins})
  get_target_property(sources ${name} NUMTBX_HOST_SOURCES)
  get_target_property(includes ${name} NUMTBX_INCLUDES)
  get_target_property(class ${name} NUMTBX_CLASS)
  get_target_property(large_field ${name} NUMTBX_LARGE_DIMS)
  # Each plug-in with its own include folders only.
  set(include_flags "")
  foreach(dir ${includes})
    numtbx_pkg_relative(${dir} rel)
    string(APPEND include_flags " -I${rel}")
  endforeach()
  set(out ../inst/${name}.mex)
  if(class)
    set(out ../inst/@${class}/private/${name}.mex)
  endif()
  string(APPEND mk_private " ${out}")
  string(APPEND mk_all " ${out}")
  set(objects "")
  set(rels "")
  foreach(source ${sources})
    numtbx_pkg_relative(${source} rel)
    string(REGEX REPLACE "\\.[^./]*$" ".o" object "obj/${name}/${rel}")
    string(APPEND objects " ${object}")
    string(APPEND rels " ${rel}")
    string(APPEND mk_rules "${object}: ${rel} $(HEADERS)\n\t@mkdir -p $(@D)\n\t$(MKOCTFILE) --mex -c $(FLAGS)${include_flags} $< -o $@\n")
  endforeach()
  string(APPEND mk_rules "${out}:${objects}\n\t@mkdir -p $(@D)\n\t$(MKOCTFILE) --mex $^ -o $@\n\n")
  set(class_field -)
  if(class)
    set(class_field ${class})
  endif()
  string(APPEND manifest "plugin ${name} ${class_field} ${large_field}${include_flags}${rels}\n")
endforeach()
string(APPEND mk "all:${mk_all}\n\n${mk_rules}clean:\n\trm -rf obj${mk_private}\n\n.PHONY: all clean\n")
file(GENERATE OUTPUT ${pkg_generated}/Makefile CONTENT "${mk}")
file(GENERATE OUTPUT ${pkg_generated}/numtbx_sources.txt CONTENT "${manifest}")
configure_file(${PROJECT_SOURCE_DIR}/pkg/DESCRIPTION.in ${pkg_generated}/DESCRIPTION @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/toolbox/numtbx_build.m.in ${pkg_generated}/numtbx_build.m @ONLY)

install(FILES ${pkg_generated}/DESCRIPTION ${pkg_generated}/INDEX ${pkg_generated}/numtbx_build.m
  DESTINATION . COMPONENT octave_pkg)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME COPYING COMPONENT octave_pkg)
install(FILES ${pkg_generated}/Makefile ${pkg_generated}/numtbx_sources.txt DESTINATION src COMPONENT octave_pkg)
numtbx_install_report(COMPONENT octave_pkg)
numtbx_install_mfiles(DESTINATION inst COMPONENT octave_pkg)

set(NUMTBX_PKG_TARBALL ${CMAKE_BINARY_DIR}/dist/${NUMTBX_PKG_NAME}.tar.gz)
numtbx_add_archive(octave_pkg NAME ${NUMTBX_PKG_NAME} DESCRIPTION "numtbx: the Octave package"
  COMPONENTS octave_pkg)
