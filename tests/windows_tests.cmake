# Tests that need Windows (run under Wine): the store on the framework's
# strings, the framework layer itself, start-up and the dialogs.
zarvik_add_test(store_tests
  SOURCES store/password_store_test.cpp store/text_convert_test.cpp
  LIBS zarvik_test_support zarvik_store)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/framework/framework_tests.cmake)
  include(${CMAKE_CURRENT_SOURCE_DIR}/framework/framework_tests.cmake)
endif()

zarvik_add_test(ui_tests
  SOURCES
    ui/dialog_driver.cpp
    ui/password_dialogs_test.cpp
    ui/startup_test.cpp
    ui/about_box_test.cpp
    ui/record_commit_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_ui)

zarvik_add_test(cell_edit_tests
  SOURCES ui/cell_edit_test.cpp
  LIBS zarvik_ui)
