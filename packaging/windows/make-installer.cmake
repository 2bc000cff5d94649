# Makes the installer from the folder "cmake --install" filled: writes the
# NSIS script with the list of every file and folder the uninstaller is to
# remove, then runs makensis. Run by the target ulmavex_installer:
#   cmake -DULMAVEX_FOLDER=... -DULMAVEX_INSTALLER=... -DULMAVEX_ICON=...
#         -DULMAVEX_NSI_IN=... -DPROJECT_VERSION=... -P make-installer.cmake
foreach(variable ULMAVEX_FOLDER ULMAVEX_INSTALLER ULMAVEX_ICON ULMAVEX_NSI_IN PROJECT_VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "make-installer.cmake needs ${variable}")
  endif()
endforeach()
string(REPLACE "." ";" parts "${PROJECT_VERSION}")
list(GET parts 0 PROJECT_VERSION_MAJOR)
list(GET parts 1 PROJECT_VERSION_MINOR)

file(GLOB_RECURSE files RELATIVE ${ULMAVEX_FOLDER} ${ULMAVEX_FOLDER}/*)
list(SORT files)
set(ULMAVEX_UNINSTALL_FILES "")
set(folders "")
foreach(file ${files})
  string(REPLACE "/" "\\" name "${file}")
  string(APPEND ULMAVEX_UNINSTALL_FILES "  Delete \"$INSTDIR\\${name}\"\n")
  get_filename_component(folder "${file}" DIRECTORY)
  while(folder)
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
# The deepest folders first, so that each is empty when its turn comes.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
set(ULMAVEX_UNINSTALL_FOLDERS "")
foreach(folder ${folders})
  string(REPLACE "/" "\\" name "${folder}")
  string(APPEND ULMAVEX_UNINSTALL_FOLDERS "  RMDir \"$INSTDIR\\${name}\"\n")
endforeach()

get_filename_component(script "${ULMAVEX_INSTALLER}" DIRECTORY)
set(script "${script}/ulmavex.nsi")
configure_file(${ULMAVEX_NSI_IN} ${script} @ONLY)
execute_process(COMMAND makensis -V2 -INPUTCHARSET UTF8 ${script} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "makensis failed on ${script}")
endif()
