#!/usr/bin/env bash
# A nurse's day from the keyboard, every value read back from velta.db: Esc and Enter in the
# patient list keep the program; in a new sheet Tab passes the date as one stop, so the
# pressure typed after it is the pressure; a medicine picked with F10 is stored with its dose
# and times a day; Esc and Enter keep a document open, Esc and «Д» close it.
source "$(dirname "$0")/lib.sh"
desk_start "$@"
desk_login

SHEET="^Лист первичного обследования"
today="$(date +%Y-%m-%d)"

# «Закрыть программу ?» — Enter is «Нет».
key Escape
answer_box "$MAIN_WIN" Return
main_active
kill -0 "$VELTA_PID" 2>/dev/null || desk_fail "Esc, Enter closed the program"

sheets_before="$(sql "select count(*) from Document where DtpGID = 1")"
sheet="$(new_document 1 "$SHEET")"
type_text "9001"                      # «Анкета №»
key Tab                               # «Код»
key Tab                               # the date, one stop
key Tab                               # the pressure
type_text "165"
key Tab
type_text "95"
shot "01-sheet-date-and-pressure"

# The medicine: page 2, the intake box (the 16th stop), ticked; F10, «эна», Enter.
key F2
for i in $(seq 1 15); do key Tab; done
key space
key F10
wait_active_title "^Справочник" >/dev/null
type_text "эна"
key Return
wait_active "$sheet"
shot "02-sheet-medicine-picked"

# Esc, Enter: «Нет», the sheet stays with everything typed.
key Escape
answer_box "$sheet" Return
wait_active "$sheet"

key ctrl+F5
answer_box "$sheet" Return            # «Обновить информацию в Базе Данных ?» — «Да»
main_active
doc="$(sql "select max(DocLID) from Document where DtpGID = 1")"
row="$(sql "select d.DocDate || '|' || p.ObjCAD || '|' || p.ObjDAD || '|' || p.MprGID1 || '|' || p.MprDose1 || '|' || p.MprFreq1
            from Document d join PrimaryInspection p on p.DocLID = d.DocLID where d.DocLID = $doc")"
want="$(sql "select '$today|165|95|' || MprGID || '|' || MprDose || '|' || cast(MprDoseDay as integer)
             from MedPreparat where upper(MprName1) like 'ЭНА%' order by MprName1 limit 1")"
[ "$row" = "$want" ] || desk_fail "the stored sheet is \"$row\", the screen showed \"$want\""
[ "$(sql "select count(*) from Document where DtpGID = 1")" = $((sheets_before + 1)) ] || desk_fail "no new sheet"
shot "03-main-after-save"

# The sheet reopened and closed with Esc and «Д».
key F2
sheet="$(wait_active_title "$SHEET")"
key Escape
answer_box "$sheet" Cyrillic_de
wait_gone "$SHEET"
main_active
shot "04-main-at-the-end"
desk_pass
