# Settings of the build, in one place: the vault's marker text, the built-in
# default password, and the maker's addresses. The values go into a
# generated header, zarvik_settings.h.
set(ZARVIK_MARKER "zarvik-vault-ok" CACHE STRING "Marker row proving the key (15 ASCII characters)")
set(ZARVIK_DEFAULT_PASSWORD "bamboo" CACHE STRING "Password used when the typed one is empty (six lowercase ASCII letters)")
set(ZARVIK_WEB_ADDRESS "http://example.com/" CACHE STRING "The maker's web site")
set(ZARVIK_SUPPORT_ADDRESS "support@example.com" CACHE STRING "The maker's support e-mail address")

string(LENGTH "${ZARVIK_MARKER}" _marker_length)
if(NOT _marker_length EQUAL 15 OR NOT ZARVIK_MARKER MATCHES "^[ -~]+$")
  message(FATAL_ERROR "ZARVIK_MARKER must be 15 ASCII characters")
endif()
if(NOT ZARVIK_DEFAULT_PASSWORD MATCHES "^[a-z][a-z][a-z][a-z][a-z][a-z]$")
  message(FATAL_ERROR "ZARVIK_DEFAULT_PASSWORD must be six lowercase ASCII letters")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/zarvik_settings.h.in ${CMAKE_BINARY_DIR}/generated/zarvik_settings.h @ONLY)
add_library(zarvik_settings INTERFACE)
target_include_directories(zarvik_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
