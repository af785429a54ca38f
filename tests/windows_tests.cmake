# Tests that need Windows (run under Wine): the store on the framework's
# strings, the framework layer itself, start-up and the dialogs.
zarvik_add_test(store_tests
  SOURCES store/password_store_test.cpp store/record_restore_test.cpp store/text_convert_test.cpp
  LIBS zarvik_test_support zarvik_store)

include(${CMAKE_CURRENT_SOURCE_DIR}/framework/framework_tests.cmake)

zarvik_add_test(ui_tests
  SOURCES
    ui/dialog_driver.cpp
    ui/password_dialogs_test.cpp
    ui/secret_fields_test.cpp
    ui/startup_test.cpp
    ui/about_box_test.cpp
    ui/record_commit_test.cpp
    ui/running_copy_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_app)

# The new login password's strength in the first-start and change-password
# dialogs, and again at 150 % (the suites named Scaled...) in a prefix of its own.
zarvik_add_test(password_strength_dialog_tests
  SOURCES
    ui/dialog_driver.cpp
    ui/password_strength_dialogs_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_app)
add_test(NAME password_strength_dialog_tests_144dpi
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-dpi-gtest.sh 144 $<TARGET_FILE:password_strength_dialog_tests>
                 --gtest_filter=*Scaled*)
set_tests_properties(password_strength_dialog_tests_144dpi PROPERTIES TIMEOUT 900)

zarvik_add_test(vault_window_tests
  SOURCES
    ui/dialog_driver.cpp
    ui/vault_dlg_test.cpp
    ui/clipboard_test.cpp
    ui/copy_from_list_test.cpp
    ui/vault_keys_test.cpp
    ui/undo_delete_test.cpp
    ui/vault_scale_test.cpp
    ui/vault_pointer_test.cpp
    ui/generated_password_test.cpp
    ui/generator_dlg_test.cpp
    ui/vault_resize_test.cpp
    ui/record_name_reader_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_app)

# The lock: what ends it, what it closes, and the unlock.
zarvik_add_test(vault_lock_tests
  SOURCES
    ui/dialog_driver.cpp
    ui/vault_lock_test.cpp
    ui/backup_notices_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_app)

# What the lock leaves in memory, in a process of its own: the engine's
# allocator is replaced, and operator new and delete watched.
zarvik_add_test(vault_lock_memory_tests
  SOURCES
    support/freed_blocks.cpp
    ui/dialog_driver.cpp
    ui/vault_lock_memory_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_app)

# What a generated password leaves in memory, in a process of its own:
# operator new and delete watched.
zarvik_add_test(generator_memory_tests
  SOURCES
    support/freed_blocks.cpp
    ui/dialog_driver.cpp
    ui/generator_memory_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_app)

# Records in and out as CSV, through the system menu.
zarvik_add_test(record_transfer_tests
  SOURCES
    ui/dialog_driver.cpp
    ui/record_transfer_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_app)

# 从备份恢复: the dialog of the backups and the restore, through the menus;
# its layout again at 150 % (the suites' Scaled... cases).
zarvik_add_test(restore_backup_tests
  SOURCES
    ui/dialog_driver.cpp
    ui/restore_backup_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_app)
add_test(NAME restore_backup_tests_144dpi
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-dpi-gtest.sh 144 $<TARGET_FILE:restore_backup_tests>
                 --gtest_filter=*Scaled*)
set_tests_properties(restore_backup_tests_144dpi PROPERTIES TIMEOUT 900)
# 密码体检: the report's dialog over the main window, by window messages.
zarvik_add_test(password_report_window_tests
  SOURCES
    ui/dialog_driver.cpp
    ui/password_report_test.cpp
    $<TARGET_OBJECTS:zarvik_resources>
  LIBS zarvik_test_support zarvik_app)

# The window's pixel figures, placing, clicks and keyboard focus again at
# 150 % (the suites named Scaled...), in a prefix of their own.
add_test(NAME vault_window_tests_144dpi
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-dpi-gtest.sh 144 $<TARGET_FILE:vault_window_tests>
                 --gtest_filter=*Scaled*)
set_tests_properties(vault_window_tests_144dpi PROPERTIES TIMEOUT 900)

# The built program end to end, in a Wine prefix of its own (scripts/end-to-end.sh).
add_executable(end_to_end_tests e2e/end_to_end_test.cpp e2e/remote_ui.cpp)
target_link_libraries(end_to_end_tests PRIVATE zarvik_test_support GTest::gtest comctl32)
target_link_options(end_to_end_tests PRIVATE -municode)
target_compile_options(end_to_end_tests PRIVATE ${ZARVIK_WARNINGS})
add_dependencies(end_to_end_tests zarvik)
add_test(NAME end_to_end_tests
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/end-to-end.sh $<TARGET_FILE:end_to_end_tests> $<TARGET_FILE:zarvik>)
set_tests_properties(end_to_end_tests PROPERTIES TIMEOUT 600)

# What the program's windows show and where their parts stand, asked from
# outside; scripts/docs-screenshots.sh checks each state with it before a shot.
add_executable(window_probe e2e/window_probe.cpp e2e/remote_ui.cpp)
target_link_libraries(window_probe PRIVATE comctl32)
target_link_options(window_probe PRIVATE -municode)
target_compile_options(window_probe PRIVATE ${ZARVIK_WARNINGS})

zarvik_add_test(cell_edit_tests
  SOURCES ui/cell_edit_test.cpp ui/password_generator_test.cpp
  LIBS zarvik_ui)
