# `make octave-pkg`: dist/numtbx-VERSION.tar.gz, an Octave package that pkg
# install builds on the user's machine with mkoctfile. Everything in it comes
# from what the plug-ins recorded on their targets (numtbx_add_mex) and on
# the target toolbox (numtbx_add_mfiles): their sources, include folders and
# help and class files.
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
# The accuracy report and its plots, as doc/ of the package and of the
# release archive (cmake/Dist.cmake).
file(GLOB plots CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/accuracy/*.png)
set(NUMTBX_REPORT_COPIES "${PROJECT_SOURCE_DIR}/docs/accuracy.md|doc/accuracy.md")
foreach(plot ${plots})
  get_filename_component(plot_name ${plot} NAME)
  list(APPEND NUMTBX_REPORT_COPIES "${plot}|doc/accuracy/${plot_name}")
endforeach()
set(pkg_dist ${CMAKE_BINARY_DIR}/dist)
set(pkg_generated ${CMAKE_BINARY_DIR}/pkg-generated)
string(TIMESTAMP NUMTBX_PKG_DATE "%Y-%m-%d" UTC)

set(pkg_copies "")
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
  list(APPEND pkg_copies "${file}|src/${rel}")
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

list(APPEND pkg_copies
  "${pkg_generated}/DESCRIPTION|DESCRIPTION"
  "${PROJECT_SOURCE_DIR}/LICENSE|COPYING"
  "${pkg_generated}/INDEX|INDEX"
  "${pkg_generated}/Makefile|src/Makefile"
  "${pkg_generated}/numtbx_sources.txt|src/numtbx_sources.txt"
  "${pkg_generated}/numtbx_build.m|numtbx_build.m"
  ${NUMTBX_REPORT_COPIES})
get_target_property(mfiles toolbox NUMTBX_MFILES)
foreach(entry ${mfiles})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 destination)
  list(APPEND pkg_copies "${source}|inst/${destination}")
endforeach()

string(REPLACE ";" "\n" copies_text "${pkg_copies}")
file(GENERATE OUTPUT ${pkg_generated}/copies.txt CONTENT "${copies_text}\n")
set(NUMTBX_PKG_TARBALL ${pkg_dist}/${NUMTBX_PKG_NAME}.tar.gz)
add_custom_target(octave_pkg
  COMMAND ${CMAKE_COMMAND} -DCOPIES=${pkg_generated}/copies.txt -DDIST=${pkg_dist} -DNAME=${NUMTBX_PKG_NAME}
    -P ${PROJECT_SOURCE_DIR}/cmake/OctavePackageFiles.cmake
  COMMENT "Writing ${NUMTBX_PKG_TARBALL}"
  VERBATIM)
