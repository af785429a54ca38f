# Cross-compiling the Windows build with Debian's mingw-w64 (64-bit, Unicode).
# The posix thread model gives the C++ library its std::mutex and threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZARVIK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZARVIK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZARVIK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZARVIK_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZARVIK_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test executables run under Wine, in the project's own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec.sh)
