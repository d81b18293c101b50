; The per-user installer of the Windows program: no administrator rights,
; everything under the user's own profile and registry hive, an entry in the
; list of installed programs whose uninstaller takes all of it away again.
; The user's schedules (SetKolvo.def) are never the installer's to touch.
;
; makensis -INPUTCHARSET UTF8 with these defined (packaging/windows/CMakeLists.txt):
;   VERSION        1.02
;   VERSION_QUAD   1.2.0.0, as the version resource of setup.exe wants it
;   STAGE          the folder holding plandrel.exe, plandrel.com, README.txt, LICENSE.txt
;   LICENSE_PAGE   the licence with one line a paragraph, for the license page
;   ICON           the program's icon file
;   OUTFILE        the installer to write

Unicode true
; Debian's Wine runs 64-bit programs only, and the program is one.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!define PRODUCT "Plandrel"
!define PUBLISHER "Plandrel developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The name under which the clock makes sure that it runs only once per user.
!define INSTANCE_MUTEX "MutexName"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1041 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileDescription" "${PRODUCT} ${VERSION} セットアップ"
VIAddVersionKey /LANG=1041 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "時計を始める"
!define MUI_FINISHPAGE_RUN_FUNCTION StartClock
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_PAGE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

; The shortcuts start the clock in the user's profile folder, as the Linux
; menu entry starts it in the home folder: its schedule is then
; %USERPROFILE%\SetKolvo.def, never a file in the program's folder.
!macro ClockShortcut LINK
  SetOutPath "$PROFILE"
  CreateShortcut "${LINK}" "$INSTDIR\plandrel.exe" "" "$INSTDIR\plandrel.exe" 0 \
    SW_SHOWNORMAL "" "決めた時刻にプログラムを起動する小さな時計"
!macroend

; A running clock holds plandrel.exe open, and Windows neither replaces nor
; deletes an open program: ask for it to be closed first. A silent run
; cannot ask and ends with an error instead.
!macro WaitForClosedClock UN
Function ${UN}WaitForClosedClock
  retry:
    ; SYNCHRONIZE (0x00100000) is all it takes to see that the name exists.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p .r0'
    ${If} $0 P<> 0
      System::Call 'kernel32::CloseHandle(p r0)'
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "時計（${PRODUCT}）が動いています。時計を閉じてから「再試行」を押してください。" \
        /SD IDCANCEL IDRETRY retry
      SetErrorLevel 2
      Quit
    ${EndIf}
FunctionEnd
!macroend
!insertmacro WaitForClosedClock ""
!insertmacro WaitForClosedClock "un."

Section "${PRODUCT}（スタートメニュー）" SEC_PROGRAM
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\plandrel.exe"
  File "${STAGE}\plandrel.com"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  !insertmacro ClockShortcut "$SMPROGRAMS\${PRODUCT}.lnk"
  ; Installed again without it, the clock no longer starts with Windows.
  Delete "$SMSTARTUP\${PRODUCT}.lnk"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\plandrel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as the list of programs shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Windows の起動時に時計を始める" SEC_AUTOSTART
  !insertmacro ClockShortcut "$SMSTARTUP\${PRODUCT}.lnk"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SEC_PROGRAM} \
    "時計と、スタートメニューの項目です。予定はユーザーのフォルダーの SetKolvo.def です。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SEC_AUTOSTART} \
    "サインインするたびに時計を始めます（スタートアップ フォルダーのショートカット）。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ; setup.exe /AUTOSTART ticks the autostart entry, also for a silent /S run.
  ${GetOptions} $CMDLINE "/AUTOSTART" $0
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SEC_AUTOSTART}
  ${EndIf}
  Call WaitForClosedClock
FunctionEnd

Function StartClock
  SetOutPath "$PROFILE"
  Exec '"$INSTDIR\plandrel.exe"'
FunctionEnd

; Only what the installer put there: a schedule, a start log or anything else
; the user keeps beside the program stays, and so does the folder then.
Section "Uninstall"
  Delete "$INSTDIR\plandrel.exe"
  Delete "$INSTDIR\plandrel.com"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Made by the installer where no other program had made it yet.
  RMDir "$LOCALAPPDATA\Programs"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMSTARTUP\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
  Call un.WaitForClosedClock
FunctionEnd
