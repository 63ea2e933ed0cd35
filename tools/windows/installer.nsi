; The Windows installer of the game: a per-user install needing no administrator,
; into %LOCALAPPDATA%\Programs\Trevlo 3, with a Start-menu shortcut that starts the
; game in %APPDATA%\trevlo3 (where it keeps trevlo3.txt) and an entry in Windows'
; list of installed programs. The uninstaller removes the program, the shortcut and
; the entry, and keeps the player's settings and scores.
;
; makensis -DVERSION=1.0.0 -DEXE=path\trevlo3.exe -DICON=path\trevlo3.ico
;          [-DOUTFILE=trevlo3-1.0.0-setup.exe] installer.nsi

; 64-bit, so it runs where the 64-bit game runs; a 32-bit installer would see the
; 32-bit views of the folders and the registry.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION is missing: makensis -DVERSION=1.0.0 ..."
!endif
!ifndef EXE
  !error "EXE is missing: the path of trevlo3.exe"
!endif
!ifndef ICON
  !error "ICON is missing: the path of trevlo3.ico"
!endif
!ifndef OUTFILE
  !define OUTFILE "trevlo3-${VERSION}-setup.exe"
!endif

!define PRODUCT "Trevlo 3: Vembrolaxis"
!define PUBLISHER "Trevlo 3 developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\trevlo3"
!define SHORTCUT "$SMPROGRAMS\Trevlo 3.lnk"
!define SETTINGS_DIR "$APPDATA\trevlo3"

!include "MUI2.nsh"
!include "FileFunc.nsh"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Trevlo 3"
; A new version goes where the last one is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartGame
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Trevlo 3"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=trevlo3.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The game reads and writes trevlo3.txt in the folder it starts in: the shortcut
  ; starts it in the settings folder, which a shortcut takes from SetOutPath.
  CreateDirectory "${SETTINGS_DIR}"
  SetOutPath "${SETTINGS_DIR}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\trevlo3.exe" "" "$INSTDIR\trevlo3.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\trevlo3.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB, as the list of installed programs shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; As the shortcut starts it: in the settings folder.
Function StartGame
  SetOutPath "${SETTINGS_DIR}"
  Exec '"$INSTDIR\trevlo3.exe"'
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\trevlo3.exe"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: never what the player put there.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The settings and scores in trevlo3.txt stay; the folder goes only when empty.
  RMDir "${SETTINGS_DIR}"
SectionEnd
