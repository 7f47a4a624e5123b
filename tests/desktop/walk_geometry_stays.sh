#!/usr/bin/env bash
# Windows stay where they were left: the report wizard and the sheet opened and closed ten
# times (the external search five) come up at the same place each time, and the settings file
# keeps the same geometry.
source "$(dirname "$0")/lib.sh"
desk_start "$@"
desk_login

SECTION="1024x768"
WIZARD="^Мастер формирования отчётов"
SHEET="^Лист первичного обследования"

position() { xdotool getwindowgeometry "$1" | awk '/Position/ { print $2 }'; }

first=""
for i in $(seq 1 10); do
  key F4
  w="$(wait_active_title "$WIZARD")"
  at="$(position "$w")"
  [ -n "$first" ] || first="$at"
  [ "$at" = "$first" ] || desk_fail "the report wizard moved: $first, then $at at opening $i"
  key Escape
  wait_gone "$WIZARD"
  main_active
  top="$(ini_value "$SECTION" ReportWizardForm_top)"
  left="$(ini_value "$SECTION" ReportWizardForm_left)"
  [ -n "$top" ] || desk_fail "no ReportWizardForm_top in the settings file"
  if [ "$i" = 1 ]; then first_top="$top"; first_left="$left"; fi
  [ "$top/$left" = "$first_top/$first_left" ] \
    || desk_fail "saved place of the wizard moved: $first_top/$first_left, then $top/$left at closing $i"
done
shot "01-wizard-tenth-close"

# A sheet, ten times (Esc and «Да» close it unsaved).
first=""
for i in $(seq 1 10); do
  w="$(new_document 1 "$SHEET")"
  at="$(position "$w")"
  [ -n "$first" ] || first="$at"
  [ "$at" = "$first" ] || desk_fail "the sheet moved: $first, then $at at opening $i"
  key Escape
  answer_box "$w" Cyrillic_de
  wait_gone "$SHEET"
  main_active
  top="$(ini_value "$SECTION" PrimaryInspectionForm_top)"
  if [ "$i" = 1 ]; then sheet_top="$top"; fi
  [ "$top" = "$sheet_top" ] || desk_fail "saved top of the sheet moved: $sheet_top, then $top"
done
# The external search (Ctrl+F12), closed with Esc.
SEARCH="^Поиск пациента во внешней базе данных"
first=""
for i in $(seq 1 5); do
  key ctrl+F12
  w="$(wait_active_title "$SEARCH")"
  at="$(position "$w")"
  [ -n "$first" ] || first="$at"
  [ "$at" = "$first" ] || desk_fail "the external search moved: $first, then $at at opening $i"
  key Escape
  wait_gone "$SEARCH"
  main_active
done
shot "02-after-external-search"
desk_log "wizard at $first_left,$first_top; sheet top $sheet_top"
desk_pass
