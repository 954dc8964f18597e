# cmake -DBUILD=dir -DCOMPONENT=name -DPREFIX=dir -DFOLDER=dir -P InstallFolder.cmake
#
# Installs COMPONENT of the build tree BUILD below PREFIX, then removes from
# FOLDER (the toolbox folder it installs into) every file the install did
# not write, and the folders left empty: FOLDER holds what ships and nothing
# else. Files already up to date are left as they are, so a test reading
# the folder while the archives are written sees no gap.
cmake_minimum_required(VERSION 3.20)
foreach(variable BUILD COMPONENT PREFIX FOLDER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "InstallFolder.cmake: -D${variable}=... is missing")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --component ${COMPONENT} --prefix ${PREFIX}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot install ${COMPONENT} into ${PREFIX}")
endif()
file(STRINGS ${BUILD}/install_manifest_${COMPONENT}.txt installed)
file(GLOB_RECURSE present LIST_DIRECTORIES false ${FOLDER}/*)
foreach(file ${present})
  if(NOT file IN_LIST installed)
    file(REMOVE ${file})
  endif()
endforeach()
# Deepest first, so that a folder whose subfolders go goes too.
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${FOLDER}/*)
list(SORT folders)
list(REVERSE folders)
foreach(folder ${folders})
  if(IS_DIRECTORY ${folder})
    file(GLOB left ${folder}/*)
    if(NOT left)
      file(REMOVE_RECURSE ${folder})
    endif()
  endif()
endforeach()
