# numtbx_add_archive(TARGET NAME name DESCRIPTION text COMPONENTS component... [FROM build_dir component...])
#
# A target that writes dist/NAME.tar.gz with CPack's TGZ generator: the
# install of the components of this build (and, after FROM, of the
# components of another build tree of this project, the Windows build), in
# one top folder NAME. Its CPack configuration is dist/NAME.cpack.cmake.
# The target builds nothing itself: it is given the targets it packs
# (add_dependencies), and CPack's own first step, the target preinstall,
# builds nothing either (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY, set in the root).
function(numtbx_add_archive target)
  cmake_parse_arguments(ARCHIVE "" "NAME;DESCRIPTION" "COMPONENTS;FROM" ${ARGN})
  numtbx_check_arguments(numtbx_add_archive ARCHIVE)
  set(projects "")
  foreach(component ${ARCHIVE_COMPONENTS})
    list(APPEND projects "${CMAKE_BINARY_DIR}" "${PROJECT_NAME}" ${component} /)
  endforeach()
  if(ARCHIVE_FROM)
    list(POP_FRONT ARCHIVE_FROM build_dir)
    foreach(component ${ARCHIVE_FROM})
      list(APPEND projects "${build_dir}" "${PROJECT_NAME}" ${component} /)
    endforeach()
  endif()
  set(dist ${CMAKE_BINARY_DIR}/dist)
  set(config ${dist}/${ARCHIVE_NAME}.cpack.cmake)
  file(WRITE ${config}
    "# Written by cmake/NumtbxArchive.cmake: cpack --config this file\n"
    "set(CPACK_GENERATOR TGZ)\n"
    "set(CPACK_PACKAGE_NAME \"${PROJECT_NAME}\")\n"
    "set(CPACK_PACKAGE_VERSION \"${PROJECT_VERSION}\")\n"
    "set(CPACK_PACKAGE_DESCRIPTION \"${ARCHIVE_DESCRIPTION}\")\n"
    "set(CPACK_PACKAGE_FILE_NAME \"${ARCHIVE_NAME}\")\n"
    "set(CPACK_PACKAGE_DIRECTORY \"${dist}\")\n"
    "set(CPACK_INSTALL_CMAKE_PROJECTS \"${projects}\")\n"
    "set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)\n"
    "set(CPACK_CMAKE_GENERATOR \"${CMAKE_GENERATOR}\")\n")
  add_custom_target(${target}
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${config}
    COMMENT "Writing ${dist}/${ARCHIVE_NAME}.tar.gz"
    VERBATIM)
endfunction()
