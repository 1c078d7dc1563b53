# Cross-compiles for 64-bit Windows with mingw-w64's POSIX-thread compilers (std::thread and
# std::mutex work with them), as Debian ships them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QV_MINGW_TRIPLE}-windres)

# Headers and libraries come from the Windows sysroot only, never from this Linux system.
set(CMAKE_FIND_ROOT_PATH /usr/${QV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A Qt for Windows (and the packages beside it) given as CMAKE_PREFIX_PATH lives outside the
# sysroot: it is searched as a root of its own.
if(CMAKE_PREFIX_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
endif()

# lld links the app's static layers in a second where GNU ld takes a minute (each suite links
# most of them); the compiler still chooses what is linked. Without lld, GNU ld links.
find_program(QV_MINGW_LLD NAMES ld.lld ld.lld-19 ld.lld-14)
if(QV_MINGW_LLD)
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env QV_MINGW_LLD=${QV_MINGW_LLD}
      ${CMAKE_CURRENT_LIST_DIR}/mingw-lld-link)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_C_LINKER_LAUNCHER})
endif()
