# Read by cpack for each generator: the .deb takes the licence as its
# copyright file, with lintian's overrides; an archive takes LICENSE.
if(CPACK_GENERATOR STREQUAL "DEB")
    set(own_files debian)
    if(CPACK_PARENDIAG_STATIC)
        # The programs need nothing but the kernel, so the .deb depends on
        # nothing; CPack's Debian generator would say so as if a setting
        # were missing.
        message(STATUS "The programs are linked statically: the .deb has no dependencies.")
        function(message)
            if(NOT (ARGC EQUAL 2 AND ARGV0 STREQUAL "STATUS" AND ARGV1 MATCHES "^CPACK_DEBIAN_PACKAGE_DEPENDS not set"))
                _message(${ARGV})
            endif()
        endfunction()
    endif()
else()
    set(own_files archive)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CPACK_PARENDIAG_BINARY_DIR};parendiag;Unspecified;/"
    "${CPACK_PARENDIAG_BINARY_DIR};parendiag;${own_files};/")
