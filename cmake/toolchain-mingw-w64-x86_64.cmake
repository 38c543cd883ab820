# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers (posix thread model, so the C++
# thread library works). scripts/windows uses it for the dependencies and for this project.
#
# Prefixes of cross-built dependencies are handed in through CMAKE_FIND_ROOT_PATH
# (-DCMAKE_FIND_ROOT_PATH="/prefix/a;/prefix/b"): libraries, headers and CMake packages are looked
# for only there and in the MinGW sysroot, never among the build machine's own.
#
# Programs built with it run under wine: add_test() and gtest_discover_tests() put
# CMAKE_CROSSCOMPILING_EMULATOR in front of them. The wine prefix is VANTOREL_WINEPREFIX (default: the
# WINEPREFIX of the configuring shell; empty means wine's own default).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VANTOREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTOREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTOREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTOREL_MINGW_TRIPLE}-windres)
set(CMAKE_MC_COMPILER ${VANTOREL_MINGW_TRIPLE}-windmc)
find_program(VANTOREL_MINGW_AR NAMES ${VANTOREL_MINGW_TRIPLE}-gcc-ar-posix ${VANTOREL_MINGW_TRIPLE}-ar)
find_program(VANTOREL_MINGW_RANLIB NAMES ${VANTOREL_MINGW_TRIPLE}-gcc-ranlib-posix ${VANTOREL_MINGW_TRIPLE}-ranlib)
set(CMAKE_AR ${VANTOREL_MINGW_AR} CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${VANTOREL_MINGW_RANLIB} CACHE FILEPATH "Archive indexer")

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VANTOREL_MINGW_TRIPLE})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VANTOREL_WINE NAMES wine wine64)
if(VANTOREL_WINE AND NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(VANTOREL_WINEPREFIX "$ENV{WINEPREFIX}" CACHE PATH "wine prefix the tests run in (empty: wine's default)")
  # No debug chatter, and no prompts to install wine's .NET or browser engine.
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
  if(VANTOREL_WINEPREFIX)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR WINEPREFIX=${VANTOREL_WINEPREFIX})
  endif()
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR ${VANTOREL_WINE})
endif()
