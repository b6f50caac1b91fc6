# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (POSIX threads variant, which the C++
# standard library's std::thread needs). Used for the cross Qt and for the program alike.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VORNIC_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VORNIC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORNIC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORNIC_MINGW_TRIPLE}-windres)

# Programs run on the build machine; libraries, headers and packages come from the target's root
# (and from the roots that a caller such as qt-cmake adds to CMAKE_FIND_ROOT_PATH).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VORNIC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
