# Shared part of the desktop walks: the real velta on a copy of the demo polyclinic, under
# Xvfb with the openbox window manager, driven from the keyboard with xdotool; the database
# is read afterwards with sqlite3. Sourced by every walk_*.sh:
#
#   source "$(dirname "$0")/lib.sh"
#   desk_start "$@"            # args: velta, velta-admin, work folder
#   desk_login                 # ADMIN/ADMIN; the main window is active
#   key F2; ...; shot name     # screenshots land in $WORK/shots/
#   desk_pass                  # or desk_fail "why"
#
# Every wait polls with a bounded timeout; nothing sleeps long. A trap stops velta, openbox
# and Xvfb by their process ids on every exit.
set -uo pipefail

VELTA_SRC=""
WORK=""
DB=""
INI=""
XVFB_PID=""
WM_PID=""
VELTA_PID=""
MAIN_WIN=""
WAIT_SECONDS="${DESK_WAIT_SECONDS:-30}" # generous: the sanitizer build runs slowly

desk_log() { echo "[$(basename "$0" .sh)] $*" >&2; }

desk_stop() {
  # Children first, the display last.
  for pid in "$VELTA_PID" "$WM_PID" "$XVFB_PID"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null
    fi
  done
  VELTA_PID=""
  WM_PID=""
  XVFB_PID=""
}

desk_fail() {
  desk_log "FAIL: $*"
  [ -n "${DISPLAY:-}" ] && shot "failure" 2>/dev/null
  desk_log "screenshots and logs: $WORK"
  # Called inside $(...) the exit would end only the subshell: the walk itself is stopped.
  [ "${BASHPID:-$$}" != "$$" ] && kill -TERM "$$"
  exit 1
}

desk_pass() {
  # In the sanitizer build a report in the program's output fails the walk too.
  if grep -Eq "runtime error:|AddressSanitizer|LeakSanitizer" "$WORK/velta.log" "$WORK/demo.log" 2>/dev/null; then
    desk_fail "sanitizer report: $(grep -Eh -m3 "runtime error:|Sanitizer" "$WORK/velta.log" "$WORK/demo.log")"
  fi
  desk_log "passed; screenshots: $WORK/shots"
  exit 0
}

# Polls a command until it succeeds or the timeout (seconds) runs out.
wait_for() {
  local timeout="$1"; shift
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

desk_start() {
  [ $# -ge 3 ] || { echo "usage: $0 VELTA VELTA-ADMIN WORK-FOLDER"; exit 2; }
  VELTA_SRC="$1"
  local admin="$2"
  WORK="$3"
  rm -rf "$WORK"
  mkdir -p "$WORK/bin" "$WORK/shots"
  trap desk_stop EXIT
  trap 'exit 1' INT TERM
  for tool in Xvfb openbox xdotool xdpyinfo xprop xmodmap import sqlite3; do
    command -v "$tool" >/dev/null || desk_fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
  # The program keeps its settings file and aliases beside the executable: a private copy
  # keeps this walk's settings away from the build folder's program and from other walks.
  cp "$VELTA_SRC" "$WORK/bin/velta"
  "$admin" demo "$WORK/demo" "$WORK/bin/velta" >"$WORK/demo.log" 2>&1 || desk_fail "demo not made: $(cat "$WORK/demo.log")"
  DB="$WORK/demo/main/velta.db"
  INI="$WORK/bin/velta.ini"
  [ -f "$DB" ] || desk_fail "no demo database"

  # Xvfb picks a free display itself and reports it once it listens; the window manager
  # must come up on it. Should either fail (another X server starting at the same moment),
  # the pair is started again on another display.
  local try
  for try in 1 2 3; do
    desk_start_display && break
    desk_stop
  done
  [ -n "$WM_PID" ] || desk_fail "Xvfb with openbox did not start: $(cat "$WORK/xvfb.log" "$WORK/openbox.log")"

  # The real platform, whatever the test run around sets for the offscreen tests.
  QT_QPA_PLATFORM=xcb LANG=ru_RU.UTF-8 LC_ALL=C.UTF-8 "$WORK/bin/velta" >"$WORK/velta.log" 2>&1 &
  VELTA_PID=$!
}

desk_start_display() {
  rm -f "$WORK/display"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_for "$WAIT_SECONDS" test -s "$WORK/display" || return 1
  export DISPLAY=":$(head -1 "$WORK/display")"
  wait_for "$WAIT_SECONDS" xdpyinfo || return 1
  # The Cyrillic letters the walks press get keycodes of their own. Without them xdotool maps a
  # spare keycode for each key press and maps it back at once, and a loaded machine may read
  # the key after the mapping is gone: the key press is lost.
  xmodmap -e "keycode 247 = Cyrillic_pe Cyrillic_PE" -e "keycode 248 = Cyrillic_de Cyrillic_DE" || return 1
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  if ! wait_for "$WAIT_SECONDS" sh -c "kill -0 $WM_PID && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"; then
    WM_PID=""
    return 1
  fi
  kill -0 "$WM_PID" 2>/dev/null || { WM_PID=""; return 1; }
}

# The id of a visible window whose title matches the pattern (a regular expression), after
# waiting for it.
wait_window() {
  local pattern="$1" timeout="${2:-$WAIT_SECONDS}" id=""
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$VELTA_PID" 2>/dev/null || desk_fail "velta ended while waiting for \"$pattern\""
    id="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  desk_fail "no window \"$pattern\" within ${timeout}s"
}

# Waits until no visible window has a title matching the pattern.
wait_gone() {
  local pattern="$1" timeout="${2:-$WAIT_SECONDS}"
  wait_for "$timeout" sh -c "! xdotool search --onlyvisible --name '$pattern'" \
    || desk_fail "window \"$pattern\" still open after ${timeout}s"
}

active_window() { xdotool getactivewindow 2>/dev/null; }

active_title() { xdotool getactivewindow getwindowname 2>/dev/null; }

# Waits until the window manager has activated the window: the keyboard is there, without
# any click.
wait_active() {
  local id="$1" timeout="${2:-$WAIT_SECONDS}"
  wait_for "$timeout" sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = '$id' ]" \
    || desk_fail "window $id ($(xdotool getwindowname "$id" 2>/dev/null)) not active; active: $(active_title)"
}

# Waits until the active window's title matches the pattern; prints its id.
wait_active_title() {
  local pattern="$1" timeout="${2:-$WAIT_SECONDS}"
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$VELTA_PID" 2>/dev/null || desk_fail "velta ended while waiting for \"$pattern\""
    if active_title | grep -Eq -- "$pattern"; then
      active_window
      return 0
    fi
    sleep 0.1
  done
  desk_fail "the active window is \"$(active_title)\", not \"$pattern\", after ${timeout}s"
}

# Keys go to the focused window, as a person's would.
key() { xdotool key --delay 60 "$@"; sleep 0.15; }
type_text() { xdotool type --delay 60 "$1"; sleep 0.15; }

shot() { import -window root "$WORK/shots/$1.png" 2>/dev/null; }

sql() { sqlite3 -batch -noheader "$DB" "$1"; }

# A key of the settings file: ini_value SECTION KEY.
ini_value() {
  awk -F= -v s="[$1]" -v k="$2" '
    /^\[/ { inside = ($0 == s) }
    inside && $1 == k { print $2; exit }' "$INI" | tr -d '\r'
}

# Logs in as the demo's administrator; the main window comes up active.
desk_login() {
  local login
  login="$(wait_window "Регистрация")"
  wait_active "$login"
  shot "00-login"
  key ctrl+a
  type_text "ADMIN"
  key Return
  type_text "ADMIN"
  key Return
  MAIN_WIN="$(wait_window "^АИС VELTA :")"
  wait_gone "Регистрация"
  wait_active "$MAIN_WIN"
}

# Documents of a kind (1 sheet, 2 card) of the patient the main window starts on, the first in
# surname, name, patronymic order.
first_patient_docs() {
  sql "select count(*) from Document where DtpGID = $1 and PrnLID =
         (select PrnLID from Person order by PrnSurName, PrnName, PrnOtch limit 1)"
}

# A new document of a kind from the main window: F2 (F3) opens one at once on an empty list;
# otherwise it shows the list, where Ins makes one. Prints the document window's id.
new_document() {
  local kind="$1" title="$2" fkey=F2
  [ "$kind" = 2 ] && fkey=F3
  if [ "$(first_patient_docs "$kind")" = 0 ]; then
    key "$fkey"
  else
    key "$fkey" Insert
  fi
  wait_active_title "$title"
}

# The main window has the keyboard again.
main_active() { wait_active "$MAIN_WIN" "${1:-$WAIT_SECONDS}"; }

# Answers the message box now in front (its title is the application's) with a key.
answer_box() {
  local before="$1" answer="$2" id
  local end=$((SECONDS + WAIT_SECONDS))
  while [ $SECONDS -lt $end ]; do
    id="$(active_window)"
    if [ -n "$id" ] && [ "$id" != "$before" ]; then
      key "$answer"
      return 0
    fi
    sleep 0.1
  done
  desk_fail "no box came up over \"$(xdotool getwindowname "$before" 2>/dev/null)\""
}
