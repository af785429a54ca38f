; The Windows installer of 竹影保险箱 (zarvik), in Simplified Chinese.
; scripts/package.sh builds it:
;   makensis -DVERSION=1.0.0 -DEXE=zarvik.exe -DLICENCE=licence.txt -DOUTFILE=setup.exe zarvik.nsi
;
; It installs for the current user, without administrator rights, into the
; user's local programs folder (/D= chooses another), adds a Start-menu
; shortcut and, when ticked, a desktop shortcut, and registers an uninstaller
; under the user's uninstall key. /S installs silently, /DESKTOP adds the
; desktop shortcut then too. Neither the installer nor the uninstaller
; touches the user's password file <AppData>\zarvik\mydb.dat.

!ifndef VERSION | EXE | LICENCE | OUTFILE
  !error "makensis needs -DVERSION, -DEXE, -DLICENCE and -DOUTFILE (see scripts/package.sh)"
!endif

; zarvik.exe is a 64-bit program: a 64-bit installer is enough.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "竹影保险箱"
!define PUBLISHER "竹影软件工作室"
!define COPYRIGHT "版权所有 (C) 2026 竹影软件工作室"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zarvik"
!define SHORTCUT "${PRODUCT}.lnk"
!define VAULT "$APPDATA\zarvik\mydb.dat"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} 安装"
UninstallCaption "${PRODUCT} ${VERSION} 卸载"
BrandingText "${PUBLISHER}"
OutFile "${OUTFILE}"
; An earlier installation is updated where it is.
InstallDir "$LOCALAPPDATA\Programs\zarvik"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

Var VaultNote

; ---- pages --------------------------------------------------------------------
!define MUI_ICON "..\res\zarvik.ico"
!define MUI_UNICON "..\res\zarvik.ico"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "本向导将把 ${PRODUCT} ${VERSION} 安装到您的电脑上。它只为您自己安装，不需要管理员权限。$\r$\n$\r$\n如果已经装有旧版本，它会被更新。您的密码文件不会被改动。$\r$\n$\r$\n点击 [下一步(N)] 继续。"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\zarvik.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The uninstaller's last page says where the password file stays.
!define MUI_FINISHPAGE_TEXT "$(^NameDA) 已从您的电脑中卸载。$\r$\n$\r$\n$VaultNote"
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "SimpChinese"

; ---- the installer's own version resource ---------------------------------
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${COPYRIGHT}"

; ---- install ------------------------------------------------------------------
Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "/oname=zarvik.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\zarvik.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zarvik.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "桌面快捷方式" SecDesktop
  CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\zarvik.exe"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "程序本身和开始菜单中的快捷方式。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "在桌面上放一个快捷方式。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DESKTOP" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
FunctionEnd

; ---- uninstall ----------------------------------------------------------------
; Only what the installer put there goes; the folder too when nothing else
; is left in it. The password file and its folder stay.
Section "Uninstall"
  Delete "$INSTDIR\zarvik.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${SHORTCUT}"
  Delete "$DESKTOP\${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DetailPrint "$VaultNote"
SectionEnd

Function un.onInit
  ${If} ${FileExists} "${VAULT}"
    StrCpy $VaultNote "您的密码文件没有删除，仍保存在：$\r$\n${VAULT}$\r$\n$\r$\n重新安装后，用原来的登录密码即可打开它；不再需要时，可以自己删除这个文件。"
  ${Else}
    StrCpy $VaultNote "卸载不会删除密码文件（${VAULT}）；这台电脑上现在没有这个文件。"
  ${EndIf}
FunctionEnd
