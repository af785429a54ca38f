// Identifiers of the program's resources and controls.
#pragma once

// Dialogs
#define IDD_ABOUTBOX 100
#define IDD_VAULT 102
#define IDD_SET_PASSWORD 129
#define IDD_LOGIN 130
#define IDD_CHANGE_PASSWORD 131
#define IDD_EXPORT_PASSWORD 134
#define IDD_GENERATOR 150
#define IDD_RESTORE_BACKUP 135
#define IDD_PASSWORD_REPORT 138

// Icon, menus, strings
#define IDR_MAINFRAME 128
#define IDR_MENU_DELETE 132
#define IDR_MENU_NEW_RECORD 133
#define IDS_ABOUTBOX 101

// Controls
#define IDC_SEARCH 1000
#define IDC_LOGIN_PASSWORD 1002
#define IDC_RECORD_LIST 1004
#define IDC_ADD_RECORD 1005
#define IDC_SET_PASSWORD 1006
#define IDC_REPEAT_PASSWORD 1007
#define IDC_CHANGE_LOGIN_PASSWORD 1010
#define IDC_NEW_PASSWORD 1011
#define IDC_WEB_LINK 1014
#define IDC_ABOUT 1015
#define IDC_LICENCE 1016
#define IDC_MAIL_LINK 1017
#define IDC_LOGIN_STATUS 1018
#define IDC_EXPORT_PASSWORD 1019
#define IDC_EXPORT_STATUS 1020
// The main window's copy line, made at run time (copy_notice.h)
#define IDC_COPY_NOTICE 1040
// The password generator's dialog
#define IDC_GEN_CHARACTERS 1100
#define IDC_GEN_LENGTH 1101
#define IDC_GEN_LENGTH_SPIN 1102
#define IDC_GEN_CAPITALS 1103
#define IDC_GEN_SMALL 1104
#define IDC_GEN_DIGITS 1105
#define IDC_GEN_SYMBOLS 1106
#define IDC_GEN_NO_LOOKALIKES 1107
#define IDC_GEN_PASSPHRASE 1108
#define IDC_GEN_WORDS 1109
#define IDC_GEN_WORDS_SPIN 1110
#define IDC_GEN_SEPARATOR 1111
#define IDC_GEN_RESULT 1112
#define IDC_GEN_ENTROPY 1113
#define IDC_GEN_AGAIN 1114
#define IDC_BACKUP_LIST 1021
// The password report
#define IDC_REPORT_SUMMARY 1060
#define IDC_REPORT_LIST 1061
// The new login password's strength, the hint under it, and the first
// start's sentence on a forgotten password (password_strength_line.h)
#define IDC_PASSWORD_STRENGTH 1050
#define IDC_STRENGTH_HINT 1051
#define IDC_FORGOTTEN_PASSWORD 1052

// Menu commands
#define ID_DELETE_RECORD 32772
#define ID_NEW_RECORD 32773
// The password cell editor's context menu
#define ID_GENERATE_PASSWORD 32774
// The record menu's and the list menu's further commands (vault_menus.h)
#define ID_COPY_USER_NAME 32775
#define ID_COPY_PASSWORD 32776
#define ID_UNDO_DELETE 32777
#define ID_LOCK_VAULT 32778
#define ID_IMPORT_RECORDS 32779
#define ID_EXPORT_RECORDS 32780
#define ID_RESTORE_BACKUP 32781
#define ID_PASSWORD_REPORT 32782

// System menu entry of the about box
#define IDM_ABOUTBOX 0x0010
// System menu entries of the records' import and export
#define IDM_IMPORT_RECORDS 0x0020
#define IDM_EXPORT_RECORDS 0x0030
// Further system menu entries (vault_menus.h)
#define IDM_RESTORE_BACKUP 0x0040
#define IDM_PASSWORD_REPORT 0x0050
#define IDM_LOCK_VAULT 0x0060
