# Cross build for 64-bit Windows on the Universal CRT (ucrtbase.dll), which
# MSVC and current mingw-w64 toolchains build on and every Windows 10 and 11
# has. Debian's mingw-w64 links the legacy msvcrt.dll; given a specs file
# whose runtime is -lucrt instead, the same compiler links the UCRT.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)

execute_process(COMMAND ${MINGW_CXX} -dumpspecs OUTPUT_VARIABLE mingw_specs COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "-lmsvcrt" "-lucrt" mingw_specs "${mingw_specs}")
set(ucrt_specs ${CMAKE_BINARY_DIR}/ucrt.specs)
file(WRITE ${ucrt_specs} "${mingw_specs}")
# The headers follow the runtime that these name.
set(CMAKE_C_FLAGS_INIT "-specs=${ucrt_specs} -D_UCRT -D__MSVCRT_VERSION__=0xE00")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")

# Debian's winpthreads, which the test programs link through GoogleTest,
# was built for msvcrt and wants _setjmp, which the UCRT names
# __intrinsic_setjmp. The program itself needs no thread library.
set(PARENDIAG_TEST_LINK_OPTIONS -Wl,--defsym,_setjmp=__intrinsic_setjmp)
