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
# Each folder holds the files the build records for it
# (numtbx_toolbox_files), so the archive needs the Octave and the Windows
# builds.
set(NUMTBX_DIST_NAME numtbx-${PROJECT_VERSION}-toolbox)
set(NUMTBX_DIST_TARBALL ${CMAKE_BINARY_DIR}/dist/${NUMTBX_DIST_NAME}.tar.gz)
if(NOT TARGET win64 OR NOT TARGET octave_toolbox)
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "make dist needs the Octave build and the Windows build; one of them was not found"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

set(dist_copies "")
numtbx_toolbox_files(files SUFFIX ${NUMTBX_MEX_SUFFIX} MESSAGE_LIBRARY $<TARGET_FILE_NAME:numtbx_msg>)
foreach(file ${files})
  list(APPEND dist_copies "${NUMTBX_TOOLBOX_DIR}/${file}|toolbox/${file}")
endforeach()
numtbx_toolbox_files(files SUFFIX ${NUMTBX_WIN64_MEX_SUFFIX} MESSAGE_LIBRARY ${NUMTBX_WIN64_MESSAGE_LIBRARY})
foreach(file ${files})
  list(APPEND dist_copies "${NUMTBX_WIN64_TOOLBOX}/${file}|toolbox-win64/${file}")
endforeach()
numtbx_toolbox_files(files SUFFIX ${NUMTBX_OCTAVE_MEX_SUFFIX})
foreach(file ${files})
  list(APPEND dist_copies "${NUMTBX_OCTAVE_TOOLBOX}/${file}|toolbox-octave/${file}")
endforeach()
list(APPEND dist_copies
  "${PROJECT_SOURCE_DIR}/README.md|README.md"
  "${PROJECT_SOURCE_DIR}/LICENSE|LICENSE"
  ${NUMTBX_REPORT_COPIES})
string(REPLACE ";" "\n" copies_text "${dist_copies}")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/dist-copies.txt CONTENT "${copies_text}\n")
add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -DCOPIES=${CMAKE_BINARY_DIR}/dist-copies.txt -DDIST=${CMAKE_BINARY_DIR}/dist
    -DNAME=${NUMTBX_DIST_NAME} -P ${PROJECT_SOURCE_DIR}/cmake/OctavePackageFiles.cmake
  COMMENT "Writing ${NUMTBX_DIST_TARBALL}"
  VERBATIM)
add_dependencies(dist toolbox octave_toolbox win64)
