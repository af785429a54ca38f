# zxcvbn-c, the password strength estimator, from Debian's haskell-zxcvbn-c
# source package (fetched by scripts/fetch-zxcvbn.sh, never committed). Its
# dictionary is generated at build time by the package's own generator,
# compiled and run on the build machine in both builds, from the package's
# word lists; the library is compiled with the dictionary built in.
set(ZARVIK_ZXCVBN_DIR "${CMAKE_SOURCE_DIR}/build/third_party/zxcvbn-c"
    CACHE PATH "Folder holding zxcvbn-c as kept by scripts/fetch-zxcvbn.sh")
foreach(file zxcvbn.c zxcvbn.h dict-generate.cpp)
  if(NOT EXISTS "${ZARVIK_ZXCVBN_DIR}/${file}")
    message(FATAL_ERROR "No ${ZARVIK_ZXCVBN_DIR}/${file}: run scripts/setup.sh")
  endif()
endforeach()

set(ZARVIK_ZXCVBN_WORDS words-10k-pass.txt words-english.txt words-female.txt words-male.txt words-surname.txt)
list(TRANSFORM ZARVIK_ZXCVBN_WORDS PREPEND "${ZARVIK_ZXCVBN_DIR}/" OUTPUT_VARIABLE ZARVIK_ZXCVBN_WORD_FILES)
find_program(ZARVIK_HOST_CXX NAMES c++ g++ REQUIRED)
set(ZARVIK_ZXCVBN_GEN_DIR "${CMAKE_BINARY_DIR}/zxcvbn")
set(ZARVIK_ZXCVBN_DICT_MAKER "${ZARVIK_ZXCVBN_GEN_DIR}/dict-generate")
add_custom_command(
  OUTPUT "${ZARVIK_ZXCVBN_GEN_DIR}/dict-src.h"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${ZARVIK_ZXCVBN_GEN_DIR}"
  COMMAND ${ZARVIK_HOST_CXX} -std=c++11 -O2 -o "${ZARVIK_ZXCVBN_DICT_MAKER}" "${ZARVIK_ZXCVBN_DIR}/dict-generate.cpp"
  COMMAND "${ZARVIK_ZXCVBN_DICT_MAKER}" -o "${ZARVIK_ZXCVBN_GEN_DIR}/dict-src.h" ${ZARVIK_ZXCVBN_WORD_FILES}
  DEPENDS "${ZARVIK_ZXCVBN_DIR}/dict-generate.cpp" ${ZARVIK_ZXCVBN_WORD_FILES}
  COMMENT "Generating zxcvbn's dictionary"
  VERBATIM)

# zxcvbn.c includes "stdafx.h" when built for Windows (a precompiled header
# of its own build there); ours is empty.
file(MAKE_DIRECTORY "${ZARVIK_ZXCVBN_GEN_DIR}")
file(WRITE "${ZARVIK_ZXCVBN_GEN_DIR}/stdafx.h" "/* Empty: zxcvbn.c needs nothing more on Windows. */\n")

add_library(zarvik_zxcvbn STATIC "${ZARVIK_ZXCVBN_DIR}/zxcvbn.c" "${ZARVIK_ZXCVBN_GEN_DIR}/dict-src.h")
target_include_directories(zarvik_zxcvbn PRIVATE "${ZARVIK_ZXCVBN_GEN_DIR}")
target_include_directories(zarvik_zxcvbn SYSTEM PUBLIC "${ZARVIK_ZXCVBN_DIR}")
target_compile_options(zarvik_zxcvbn PRIVATE -w)
if(NOT WIN32)
  target_link_libraries(zarvik_zxcvbn PUBLIC m)
endif()
# Its dictionary walk tests the top bit of a word with (1<<31), a shift that
# C leaves undefined for int and every compiler here makes INT_MIN: the
# sanitized build lets that one pass.
if(ZARVIK_SANITIZE)
  target_compile_options(zarvik_zxcvbn PRIVATE -fno-sanitize=shift)
endif()
