#!/usr/bin/env bash
# Enter moves the focus and never saves: a new card walked with Enter well past its buttons
# asks nothing and stores nothing; Esc and «Да» close it.
source "$(dirname "$0")/lib.sh"
desk_start "$@"
desk_login

CARD="^Карта скрининга"
before="$(sql "select count(*) from Document")"
card="$(new_document 2 "$CARD")"
for i in $(seq 1 14); do
  key Return
  [ "$(active_window)" = "$card" ] || { sleep 0.3; [ "$(active_window)" = "$card" ] \
    || desk_fail "Enter number $i brought up \"$(active_title)\""; }
done
shot "01-card-after-enters"
[ "$(sql "select count(*) from Document")" = "$before" ] || desk_fail "Enter stored a card"
key Escape
answer_box "$card" Cyrillic_de
wait_gone "$CARD"
main_active
[ "$(sql "select count(*) from Document")" = "$before" ] || desk_fail "a card was stored"
desk_pass
