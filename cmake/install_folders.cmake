# Included by the install before any file goes in: adds to the install's
# manifest each folder that it is about to make, for the uninstall target
# to remove when it ends up empty. A prefix's own folders (the empty
# /usr/local/share/man of a fresh system) are not the program's to remove,
# so only those that do not exist yet are noted: each folder of
# parendiag_install_folders (relative to the prefix) and each above it, up
# to the prefix itself. Those that an earlier install from this tree made
# (parendiag_manifest) stay noted. A packager's install, of a component as
# CPack's is, notes none: its folders are the package's.
if(CMAKE_INSTALL_COMPONENT)
    return()
endif()
set(made "")
if(EXISTS "${parendiag_manifest}")
    file(STRINGS "${parendiag_manifest}" earlier)
    foreach(path IN LISTS earlier)
        if(IS_DIRECTORY "${path}")
            list(APPEND made "${path}")
        endif()
    endforeach()
endif()
foreach(folder IN LISTS parendiag_install_folders)
    cmake_path(SET path NORMALIZE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
    string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
    while(NOT EXISTS "${path}")
        list(APPEND made "${path}")
        cmake_path(GET path PARENT_PATH path)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${made})
