# `make dist`: dist/numtbx-VERSION-toolbox.tar.gz, the three toolbox folders
# as a user installs them, ready to unpack and put on the path:
#
#   numtbx-VERSION-toolbox/toolbox/          MATLAB on Linux (.mexa64)
#   numtbx-VERSION-toolbox/toolbox-win64/    MATLAB on Windows (.mexw64)
#   numtbx-VERSION-toolbox/toolbox-octave/   Octave (.mex)
#   numtbx-VERSION-toolbox/README.md, LICENSE, doc/accuracy.md, doc/accuracy/
#
# README.md is the users' guide (installing, a first analysis, the functions);
# the developers' material stays in docs/ of the source tree.
#
# The archive is the install of the components toolbox and toolbox_octave of
# this build, toolbox of the Windows build and release (the files beside the
# folders), so it needs the Octave and the Windows builds.
set(NUMTBX_DIST_NAME numtbx-${PROJECT_VERSION}-toolbox)
set(NUMTBX_DIST_TARBALL ${CMAKE_BINARY_DIR}/dist/${NUMTBX_DIST_NAME}.tar.gz)
if(NOT TARGET win64 OR NOT TARGET octave_toolbox)
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "make dist needs the Octave build and the Windows build; one of them was not found"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . COMPONENT release)
numtbx_install_report(COMPONENT release)
numtbx_add_archive(dist NAME ${NUMTBX_DIST_NAME}
  DESCRIPTION "numtbx: the toolbox folders for MATLAB on Linux and Windows and for Octave"
  COMPONENTS toolbox toolbox_octave release
  FROM ${NUMTBX_WIN64_BUILD} toolbox)
add_dependencies(dist toolbox octave_toolbox win64)
