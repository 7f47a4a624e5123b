#!/usr/bin/env bash
# A value typed into a field reaches the database when the save key is pressed straight from
# that field (Ctrl+F5 or Ctrl+F6, the question answered «Да» with Enter), in the sheet and in
# the card; so does an expert box ticked on the conclusion page right before the save.
source "$(dirname "$0")/lib.sh"
desk_start "$@"
desk_login

SHEET="^Лист первичного обследования"
CARD="Карта скрининга|КАРТА СКРИНИНГА"

newest_doc() { sql "select max(DocLID) from Document where DtpGID = $1"; }

# --- the sheet ------------------------------------------------------------------------------
sheet="$(new_document 1 "$SHEET")"
type_text "7001"                      # «Лист №», the focused field
shot "01-sheet-new-typed"
key ctrl+F6
answer_box "$sheet" Return
main_active
doc="$(newest_doc 1)"
[ "$(sql "select DocNumber from Document where DocLID = $doc")" = "7001" ] \
  || desk_fail "Ctrl+F6: the sheet's number typed in the field was not stored"

# The saved sheet is the current row of the focused list: F2 opens it, the pressure field
# has the focus.
key F2
sheet="$(wait_active_title "$SHEET")"
key ctrl+a
type_text "170"
shot "02-sheet-pressure-typed"
key ctrl+F5
answer_box "$sheet" Return
main_active
[ "$(sql "select ObjCAD from PrimaryInspection where DocLID = $doc")" = "170" ] \
  || desk_fail "Ctrl+F5: the pressure 170 typed in the field was not stored"

key F2
sheet="$(wait_active_title "$SHEET")"
key ctrl+a
type_text "165"
key ctrl+F6
answer_box "$sheet" Return
main_active
doc2="$(newest_doc 1)"
[ "$doc2" != "$doc" ] || desk_fail "Ctrl+F6 stored no new sheet"
[ "$(sql "select ObjCAD from PrimaryInspection where DocLID = $doc2")" = "165" ] \
  || desk_fail "Ctrl+F6: the pressure 165 typed in the field was not stored"

# A refused value stops the save with its message; after «OK» the sheet has the keyboard, the
# red field the focus: the corrected value is typed over it and saved.
key F2
sheet="$(wait_active_title "$SHEET")"
key ctrl+a
type_text "999"
key ctrl+F5
answer_box "$sheet" Return                 # the error box, not the save question
wait_active "$sheet"
shot "03-sheet-refused-value"
key ctrl+a
type_text "160"
key ctrl+F5
answer_box "$sheet" Return
main_active
[ "$(sql "select ObjCAD from PrimaryInspection where DocLID = $doc2")" = "160" ] \
  || desk_fail "the pressure corrected after a refusal was not stored"

# An expert box ticked on the conclusion page, saved at once.
key F2
sheet="$(wait_active_title "$SHEET")"
key F5
key 1
key space
shot "04-sheet-expert-ticked"
key ctrl+F5
answer_box "$sheet" Return
main_active
[ "$(sql "select count(*) from PrimDiag where DocLID = $doc2 and DiagType = 1 and DiagGID = 9")" = "1" ] \
  || desk_fail "Ctrl+F5: the expert box ticked right before the save was not stored"

# --- the card -------------------------------------------------------------------------------
card="$(new_document 2 "$CARD")"
type_text "8001"                      # «Анкета - №», the focused field
shot "05-card-new-typed"
key ctrl+F6
answer_box "$card" Return
main_active
doc="$(newest_doc 2)"
[ "$(sql "select DocNumber from Document where DocLID = $doc")" = "8001" ] \
  || desk_fail "card, Ctrl+F6: the number typed in the field was not stored"

key F3
card="$(wait_active_title "$CARD")"
key ctrl+a
type_text "8002"
key ctrl+F5
answer_box "$card" Return
main_active
[ "$(sql "select DocNumber from Document where DocLID = $doc")" = "8002" ] \
  || desk_fail "card, Ctrl+F5: the number typed in the field was not stored"
shot "06-main-after-saves"
desk_pass
