# Read by cpack for each generator: the .deb takes the licence as its
# copyright file, with lintian's overrides; an archive takes LICENSE.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(own_files debian)
else()
    set(own_files archive)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CPACK_PARENDIAG_BINARY_DIR};parendiag;Unspecified;/"
    "${CPACK_PARENDIAG_BINARY_DIR};parendiag;${own_files};/")
