# The SQL engine (SQLite, from Debian's source) and our page codec, built as
# one library: the engine calls the codec's start-up hook when it initialises,
# and the codec calls the engine.
if(NOT EXISTS "${ZARVIK_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "No SQLite amalgamation in ${ZARVIK_SQLITE_DIR}: run scripts/setup.sh")
endif()

add_library(zarvik_engine STATIC
  "${ZARVIK_SQLITE_DIR}/sqlite3.c"
  codec/md5.cpp
  codec/xxtea.cpp
  codec/page_codec.cpp
  codec/codec_vfs.cpp
  codec/codec_keys.cpp
)
target_include_directories(zarvik_engine PUBLIC "${ZARVIK_SQLITE_DIR}" "${CMAKE_SOURCE_DIR}")

# Engine options. Pages of 1024 bytes, also on a device with larger sectors
# (the engine would otherwise give a new file pages of the sector's size);
# temporary files and statement journals never leave memory, so the database
# and its rollback journal are the only files on disk, and both pass through
# the codec; no memory-mapped I/O (every page goes through the codec's
# reads); no WAL; no extension loading.
set(ZARVIK_SQLITE_OPTIONS
  SQLITE_DEFAULT_PAGE_SIZE=1024
  SQLITE_MAX_DEFAULT_PAGE_SIZE=1024
  SQLITE_TEMP_STORE=3
  SQLITE_STMTJRNL_SPILL=-1
  SQLITE_MAX_MMAP_SIZE=0
  SQLITE_OMIT_WAL
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_ENABLE_DBPAGE_VTAB
  SQLITE_DQS=0
  SQLITE_EXTRA_INIT=zarvikCodecInit
)
set_source_files_properties("${ZARVIK_SQLITE_DIR}/sqlite3.c" PROPERTIES
  COMPILE_DEFINITIONS "${ZARVIK_SQLITE_OPTIONS}")
if(ZARVIK_SANITIZE)
  # The sanitizers watch our code; the engine itself is built as shipped
  # (it reads one pointer unaligned on purpose, and builds much faster).
  set_source_files_properties("${ZARVIK_SQLITE_DIR}/sqlite3.c" PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
endif()
target_compile_options(zarvik_engine PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${ZARVIK_WARNINGS}>)
if(NOT WIN32)
  find_package(Threads REQUIRED)
  target_link_libraries(zarvik_engine PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
endif()
