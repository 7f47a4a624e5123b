#!/usr/bin/env bash
# Every menu command is reachable from the keyboard: Alt opens the menu bar every time (also
# after Esc, Esc), the mnemonics lead to «О программе», and F10 opens the first menu.
source "$(dirname "$0")/lib.sh"
desk_start "$@"
desk_login

about() {
  wait_active_title "^О программе" >/dev/null
  shot "$1"
  key Escape
  wait_gone "^О программе"
  main_active
}

# Alt, then the menus' own letter: Alt, Down opens «Анкеты»; Esc closes it, Esc leaves the bar.
key alt
key Down
shot "01-menu-ankety"
key Escape
key Escape
# Alt again opens the bar (the keys walk it: «О программе» is the sixth item).
key alt
shot "02-menu-bar-by-alt"
key Right Right Right Right Right
key Return
about "03-about-by-alt-and-arrows"

# Alt with the underlined letter: «п» of «О программе».
key alt+Cyrillic_pe
about "04-about-by-alt-letter"

# The administration menu by its letter «д», shown open.
key alt+Cyrillic_de
shot "05-menu-admin"
key Escape
key Escape

# F10 opens the first menu; Right walks to «О программе», Enter runs it.
key F10
shot "06-menu-by-f10"
key Right Right Right Right Right
key Return
about "07-about-by-f10"

# The bar is left: the main window's own keys work again (F4, the report wizard).
key F4
wait_active_title "^Мастер формирования отчётов" >/dev/null
key Escape
main_active
desk_pass
