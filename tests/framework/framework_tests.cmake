# The framework layer, under Wine.
zarvik_add_test(framework_tests
  SOURCES
    framework/cstring_test.cpp
    framework/message_box_test.cpp
    framework/dialog_test.cpp
    framework/win_app_test.cpp
  LIBS zarvik_framework)
