# Tests that need Windows (run under Wine): the store on the framework's
# strings, the framework layer itself, start-up and the dialogs.
zarvik_add_test(store_tests
  SOURCES store/password_store_test.cpp store/text_convert_test.cpp
  LIBS zarvik_test_support zarvik_store)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/framework/framework_tests.cmake)
  include(${CMAKE_CURRENT_SOURCE_DIR}/framework/framework_tests.cmake)
endif()
