# Run by the uninstall target in its build tree: removes every file that
# the last install from this tree put in place, as install_manifest.txt
# lists them, then each folder listed there (those the installs made, see
# install_folders.cmake) that this leaves empty, and a folder of the
# program's own (share/doc/parendiag) that it leaves empty. Folders that
# were there before stay, empty or not.
if(NOT EXISTS install_manifest.txt)
    message(FATAL_ERROR "No install_manifest.txt here: nothing was installed from this tree")
endif()
file(STRINGS install_manifest.txt installed)
set(folders "")
foreach(file IN LISTS installed)
    if(IS_DIRECTORY "${file}" AND NOT IS_SYMLINK "${file}")
        list(APPEND folders "${file}")
        continue()
    endif()
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    get_filename_component(folder_name "${folder}" NAME)
    if(folder_name STREQUAL "parendiag")
        list(APPEND folders "${folder}")
    endif()
endforeach()
# A folder sorts after the folders above it: in reverse, each goes before
# its parent, which it may leave empty.
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
    file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
        message(STATUS "Removing ${folder}")
        file(REMOVE_RECURSE "${folder}")
    endif()
endforeach()
