# Cross build for 64-bit Windows with mingw-w64; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
find_program(MINGW_CXX ${mingw_triplet}-g++-posix)
if(NOT MINGW_CXX)
    message(FATAL_ERROR "${mingw_triplet}-g++-posix not found; on Debian: "
        "apt-get install g++-mingw-w64-x86-64-posix")
endif()
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
# GoogleTest, built from source for this target, enables C as well.
find_program(MINGW_CC ${mingw_triplet}-gcc-posix)
if(MINGW_CC)
    set(CMAKE_C_COMPILER ${MINGW_CC})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The .exe must run with no DLL of the toolchain beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(WINE64 wine64 PATHS /usr/lib/wine)
if(WINE64)
    # A prefix of the build's own, so that tests do not depend on ~/.wine.
    set(PARENDIAG_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/wine-run ${PARENDIAG_WINE_PREFIX} ${WINE64})
endif()
