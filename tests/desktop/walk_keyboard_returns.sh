#!/usr/bin/env bash
# The keyboard comes back: after a document window is closed with Esc and «Да», after the
# delete question, the password change, the report wizard and its picker, the window beneath
# is active without a click, and its focused control takes the next key at once.
source "$(dirname "$0")/lib.sh"
desk_start "$@"
desk_login

SHEET="^Лист первичного обследования"
CARD="^Карта скрининга"

# The sheets list of the first patient, focused, with at least one sheet in it.
if [ "$(first_patient_docs 1)" = 0 ]; then
  sheet="$(new_document 1 "$SHEET")"
  key ctrl+F6
  answer_box "$sheet" Return
  main_active
else
  key F2
fi

for i in 1 2 3 4 5; do
  key F2                                   # the list has the focus: opens the current sheet
  sheet="$(wait_active_title "$SHEET")"
  key Escape
  answer_box "$sheet" Cyrillic_de               # «Закрыть ЛИСТ ОБСЛЕДОВАНИЯ?» - «Да»
  wait_gone "$SHEET"
  main_active
done
shot "01-main-after-sheet-closes"

# Del in the list asks; Esc answers «Нет»; the list keeps the focus: F2 opens the sheet.
key Delete
answer_box "$MAIN_WIN" Escape
main_active
key F2
sheet="$(wait_active_title "$SHEET")"
key Escape
answer_box "$sheet" Cyrillic_de
main_active

# The card: a new one from the cards list (or at once on an empty list), closed unsaved.
for i in 1 2 3; do
  card="$(new_document 2 "$CARD")"
  key Escape
  answer_box "$card" Cyrillic_de                # «Закрыть КАРТУ СКРИНИНГА?» - «Да»
  wait_gone "$CARD"
  main_active
done

new_window_by_key() { key "$1"; wait_active_title "$2"; }

# The password change and the report wizard, closed with Esc.
key F5
wait_active_title "^Смена пароля" >/dev/null
shot "02-password-change"
key Escape
main_active
wizard="$(new_window_by_key F4 "^Мастер формирования отчётов")"
shot "03-report-wizard"
# The picker of the wizard (F10, the cities), closed with Esc: the wizard has the keyboard
# again, and its Esc closes it.
key F10
wait_active_title "^Справочник" >/dev/null
key Escape
wait_active "$wizard"
key Escape
wait_gone "^Мастер формирования отчётов"
main_active

# The focused list takes the keys: F2 from the sheets list opens a sheet straight away.
key F2
sheet="$(wait_active_title "$SHEET")"
key Escape
answer_box "$sheet" Cyrillic_de
main_active
shot "04-main-at-the-end"
desk_pass
