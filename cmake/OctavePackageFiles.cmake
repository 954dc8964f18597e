# cmake -DCOPIES=list -DDIST=folder -DNAME=name -P OctavePackageFiles.cmake
# Stages the files of COPIES (lines "source|destination") in DIST/NAME and
# packs them into DIST/NAME.tar.gz: the Octave package, and the release
# archive of the toolboxes (cmake/Dist.cmake).
file(REMOVE_RECURSE ${DIST}/${NAME})
file(STRINGS ${COPIES} entries)
foreach(entry ${entries})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 destination)
  configure_file(${source} ${DIST}/${NAME}/${destination} COPYONLY)
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${NAME}.tar.gz ${NAME}
  WORKING_DIRECTORY ${DIST} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot write ${DIST}/${NAME}.tar.gz")
endif()
