#!/usr/bin/env bash
# The full-screen terminal console, driven through tmux as a person would:
# keys go in with send-keys, the screen comes back with capture-pane.
#
# Each run starts in a pane of its own, from a shell that records the
# terminal's modes before and after (stty -a) and the exit status. Whatever
# way a run ends, the terminal must be as it was found: the same modes, the
# main screen back with the cursor shown and the keypad mode off.
#
#   terminal_console_test.sh path/to/korvel
set -u

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: terminal_console_test.sh path/to/korvel" >&2
  exit 2
fi
KORVEL=$(realpath "$1")
if ! command -v tmux >/dev/null; then
  echo "FAIL tmux is not installed"
  echo "0 passed, 1 failed"
  exit 1
fi

WORK=$(mktemp -d)
SOCKET="korvel-test-$$"
tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
SOCKET_PATH=""  # known once the server runs; the server leaves it behind
cleanup() {
  tm kill-server 2>/dev/null
  [ -n "$SOCKET_PATH" ] && rm -f "$SOCKET_PATH"
  rm -rf "$WORK"
}
trap cleanup EXIT

passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }
# check NAME COMMAND...: one line per check.
check() {
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

# What the terminal emulator itself says about its state.
FLAGS='#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag} #{insert_flag} #{origin_flag} #{wrap_flag} #{mouse_any_flag} #{cursor_x},#{cursor_y}'

# start NAME [COLUMNS ROWS]: runs korvel in a new pane inside $WORK/NAME.
# A pane running `true` in its place gives the state a run must leave.
# START_ENV, when set, holds NAME=value words for korvel's environment.
start() {
  local name=$1 columns=${2:-80} rows=${3:-25} program=${4:-$KORVEL}
  mkdir -p "$WORK/$name"
  local script="cd '$WORK/$name' && stty -a > before && sh -c 'echo \$\$ > pid; exec env ${START_ENV:-} \"\$0\"' '$program' 2> err;"
  script+=" echo \$? > status.tmp; mv status.tmp status; stty -a > after; exec sleep 300"
  tm new-session -d -s "$name" -x "$columns" -y "$rows" "$script"
}

screen() { tm capture-pane -p -N -t "$1"; }

# wait_for NAME PATTERN: polls the screen for a fixed text, up to 10 s.
wait_for() {
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    screen "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  echo "  no \"$2\" on the screen of $1:" >&2
  screen "$1" | sed 's/ *$//; s/^/  | /' >&2
  return 1
}

# shows_all NAME TEXT...: every text on the screen.
shows_all() {
  local name=$1 text
  shift
  for text in "$@"; do wait_for "$name" "$text" || return 1; done
}

# wait_for_line NAME REGEX: a whole screen row matching REGEX.
wait_for_line() {
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    screen "$1" | grep -qE -- "$2" && return 0
    sleep 0.1
  done
  echo "  no row matching /$2/ on the screen of $1:" >&2
  screen "$1" | sed 's/ *$//; s/^/  | /' >&2
  return 1
}

# wait_status NAME: the exit status of the run, or "none" after 10 s.
wait_status() {
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    if [ -f "$WORK/$1/status" ]; then
      cat "$WORK/$1/status"
      return
    fi
    sleep 0.1
  done
  echo none
}

exits_with() {
  local status
  status=$(wait_status "$1")
  [ "$status" = "$2" ] || { echo "  $1 ended with status $status, not $2" >&2; return 1; }
}

# exits_within NAME STATUS SECONDS: ended with STATUS no later than SECONDS
# after the call (the status file is written when the program has ended).
exits_within() {
  local tries limit=$(($3 * 10))
  for ((tries = 0; tries <= limit; tries++)); do
    if [ -f "$WORK/$1/status" ]; then
      [ "$(cat "$WORK/$1/status")" = "$2" ] && return 0
      echo "  $1 ended with status $(cat "$WORK/$1/status"), not $2" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "  $1 still runs after $3 s" >&2
  return 1
}

# still_runs NAME: the program has not ended.
still_runs() {
  [ ! -f "$WORK/$1/status" ] || { echo "  $1 ended with status $(cat "$WORK/$1/status")" >&2; return 1; }
}

restored() {
  local name=$1 dir="$WORK/$1"
  [ -f "$dir/after" ] || { echo "  $name: no modes recorded after the run" >&2; return 1; }
  diff -u "$dir/before" "$dir/after" >&2 || return 1
  local state
  state=$(tm display -p -t "$name" "$FLAGS")
  [ "$state" = "$BASELINE" ] || { echo "  $name: terminal state '$state', found as '$BASELINE'" >&2; return 1; }
  # The screen the shell had (empty here) is back.
  [ -z "$(screen "$name" | tr -d ' \n')" ] || { echo "  $name: the program's screen was left behind" >&2; return 1; }
}

# answer_until_end NAME: answers y to every report until the final prompt.
answer_until_end() {
  local tries before
  for ((tries = 0; tries < 20; tries++)); do
    before=$(screen "$1")
    grep -qF "Press any key to continue" <<<"$before" && return 0
    if grep -qF "Continue?" <<<"$before"; then
      tm send-keys -t "$1" y
      # The next report may look alike: wait for any change.
      local wait
      for ((wait = 0; wait < 50; wait++)); do
        [ "$(screen "$1")" != "$before" ] && break
        sleep 0.1
      done
    else
      sleep 0.1
    fi
  done
  echo "  $1 never reached \"Press any key to continue\"" >&2
  return 1
}

# Enter the two file names at the prompts.
enter_names() {
  wait_for "$1" " ENTER Inventor (.IV) file: " || return 1
  tm send-keys -t "$1" "$2" Enter
  wait_for "$1" " ENTER Wavefront Object file (.OBJ): " || return 1
  tm send-keys -t "$1" "$3" Enter
}

# The server takes its environment from the first command; panes inherit it.
export LANG=C.UTF-8
export TERM=${TERM:-xterm}
[ "$TERM" = dumb ] && export TERM=xterm
start baseline 80 25 /bin/true
SOCKET_PATH=$(tm display -p '#{socket_path}')
exits_with baseline 0 >/dev/null
BASELINE=$(tm display -p -t baseline "$FLAGS")

# A missing input file, every report answered Yes, then a key.
start yes
check "banner and first prompt appear" wait_for yes " ENTER Inventor (.IV) file: "
check "the prompt for a typed line is '? '" wait_for_line yes '^\? +$'
tm send-keys -t yes "abX" BSpace "c"
check "typing and Backspace edit the line" wait_for_line yes '^\? abc +$'
tm send-keys -t yes BSpace BSpace BSpace "missing.iv" Enter
check "second prompt appears" wait_for yes " ENTER Wavefront Object file (.OBJ): "
tm send-keys -t yes "out.obj" Enter
check "a missing input file is reported in a box" \
  shows_all yes "Unhandled Error #53" "Line:55" "File not found" "Continue?" "[ Yes ]" "[ No ]"
check "answering y goes on to 'Press any key to continue'" answer_until_end yes
tm send-keys -t yes x
check "a key at the end exits with status 0" exits_with yes 0
check "the terminal is restored after the normal end" restored yes

# A report answered No.
start no
enter_names no missing.iv out.obj
wait_for no "Unhandled Error #53" >/dev/null
tm send-keys -t no n
check "answering n ends the program with status 0" exits_with no 0
check "the terminal is restored after No" restored no

# Ctrl+C (Ctrl+Break) at a prompt.
start stop
wait_for stop " ENTER Inventor (.IV) file: " >/dev/null
tm send-keys -t stop "abc" C-c
check "Ctrl+C at a prompt stops with status 0" exits_with stop 0
check "the terminal is restored after Ctrl+C" restored stop

# SIGTERM and SIGHUP from outside, while a line is read.
for signal in TERM HUP; do
  name=sig$signal
  start "$name"
  wait_for "$name" " ENTER Inventor (.IV) file: " >/dev/null
  kill -"$signal" "$(cat "$WORK/$name/pid")"
  check "SIG$signal stops with status 0" exits_with "$name" 0
  check "the terminal is restored after SIG$signal" restored "$name"
done

# A terminal too small to start in.
start small 60 20
check "a 60 x 20 terminal exits with status 1" exits_with small 1
check "the reason is printed on standard error" \
  grep -qxF "korvel: the terminal is 60 x 20; it needs at least 80 x 25" "$WORK/small/err"
check "the terminal is restored after refusing to start" restored small

# Shrunk below 80 x 25 while running, then enlarged again.
start resize
wait_for resize " ENTER Inventor (.IV) file: " >/dev/null
tm resize-window -t resize -x 70 -y 20
check "a shrunk terminal asks to be enlarged" wait_for resize "Please enlarge the terminal to 80 x 25"
tm resize-window -t resize -x 80 -y 25
check "enlarged again, the screen comes back" wait_for resize " ENTER Inventor (.IV) file: "
tm send-keys -t resize C-c
exits_with resize 0 >/dev/null

# A whole run over a one-triangle model; an arrow key ends the final wait.
start run
cat >"$WORK/run/tri.iv" <<'EOF'
#Inventor V2.1 ascii

Separator {
  Coordinate3 {
    point [ 0 0 0,
      1 0 0,
      0 1 0 ]
  }
  IndexedFaceSet {
    coordIndex [ 0, 1, 2, -1 ]
  }
}
EOF
enter_names run tri.iv tri.obj
check "a normal run ends at 'Press any key to continue'" wait_for run "Press any key to continue"
check "the run shows ' Done!'" wait_for_line run '^ Done! *$'
screen run | sed 's/ *$//' >"$WORK/final-screen.txt"
tm send-keys -t run Down
check "an arrow key ends the final wait with status 0" exits_with run 0
check "the terminal is restored after a whole run" restored run
check "the OBJ file was written" test -s "$WORK/run/tri.obj"

# Closing the terminal while a report is open must not leave the program
# behind, waiting for an answer nobody can give.
start hangup
enter_names hangup missing.iv out.obj
wait_for hangup "Unhandled Error #53" >/dev/null
pid=$(cat "$WORK/hangup/pid")
tm kill-session -t hangup
ended() {
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    # Gone, or a zombie waiting for its parent: either way it has ended.
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$(cut -d' ' -f3 <<<"${stat##*)}")" = Z ] && return 0
    sleep 0.1
  done
  echo "  process $1 still runs" >&2
  return 1
}
check "closing the terminal at a report ends the program" ended "$pid"

# Ctrl+C must end a wait in a system call of the program thread, not only a
# wait for keys: an open of a FIFO without a writer, and a read from a FIFO
# whose writer stalls.
start openwait
mkfifo "$WORK/openwait/in.fifo"
enter_names openwait in.fifo out.obj
sleep 0.3
tm send-keys -t openwait C-c
check "Ctrl+C ends an open that waits for a writer within 1 s" exits_within openwait 0 1
check "the terminal is restored after Ctrl+C in an open" restored openwait

start readwait
mkfifo "$WORK/readwait/in.fifo"
exec 7<>"$WORK/readwait/in.fifo"  # a writer that never writes
enter_names readwait in.fifo out.obj
sleep 0.3
tm send-keys -t readwait C-c
check "Ctrl+C ends a read that waits for a stalled writer within 1 s" exits_within readwait 0 1
exec 7>&-
check "the terminal is restored after Ctrl+C in a read" restored readwait

# SIGTERM from outside while the OBJ file is a FIFO nobody reads: the write
# that waits ends, and so does the program.
start writewait
mkfifo "$WORK/writewait/out.fifo"
exec 8<>"$WORK/writewait/out.fifo"  # a reader that never reads
awk 'BEGIN { print "Coordinate3 {"; print "point [ 0 0 0,"; for (i = 0; i < 20000; i++) print i " 1 2,"; print "0 0 0 ]" }' >"$WORK/writewait/big.iv"
enter_names writewait big.iv out.fifo
sleep 0.5
kill -TERM "$(cat "$WORK/writewait/pid")"
check "SIGTERM ends a write to an unread FIFO within 1 s" exits_within writewait 0 1
exec 8>&-
check "the terminal is restored after a stopped write" restored writewait

# Closing the terminal while a write waits.
start hangwrite
mkfifo "$WORK/hangwrite/out.fifo"
exec 8<>"$WORK/hangwrite/out.fifo"
cp "$WORK/writewait/big.iv" "$WORK/hangwrite/big.iv"
enter_names hangwrite big.iv out.fifo
sleep 0.5
pid=$(cat "$WORK/hangwrite/pid")
tm kill-session -t hangwrite
check "closing the terminal while a write waits ends the program" ended "$pid"
exec 8>&-

# restored_modes NAME: the terminal's modes and the emulator's flags as
# found; the cursor and the screen are left to the shell, which reports the
# signal that ended the program on it.
restored_modes() {
  local name=$1 dir="$WORK/$1"
  [ -f "$dir/after" ] || { echo "  $name: no modes recorded after the run" >&2; return 1; }
  diff -u "$dir/before" "$dir/after" >&2 || return 1
  local state
  state=$(tm display -p -t "$name" "$FLAGS")
  [ "${state% *}" = "${BASELINE% *}" ] || { echo "  $name: terminal state '$state', found as '$BASELINE'" >&2; return 1; }
}

# Fatal signals put the terminal back before the default action ends the
# process (the shell reports 128 + the signal's number).
for signal in QUIT SEGV ABRT; do
  name=fatal$signal
  start "$name"
  wait_for "$name" " ENTER Inventor (.IV) file: " >/dev/null
  number=$(kill -l "$signal")
  kill -"$signal" "$(cat "$WORK/$name/pid")"
  check "SIG$signal ends the program by its default action" exits_with "$name" $((128 + number))
  check "the terminal is restored after SIG$signal" restored_modes "$name"
done

# A paste longer than the 15-key queue arrives whole.
start paste
long_name=a-name-longer-than-the-key-queue-holds.obj
printf 'point [ 1 2 3 ]\n' >"$WORK/paste/p.iv"
enter_names paste p.iv "$long_name"
check "a pasted name of ${#long_name} keys is shown whole" wait_for paste "? $long_name"
check "and the file is created under that name" wait_for paste "Press any key to continue"
check "the OBJ file has the whole pasted name" test -s "$WORK/paste/$long_name"
tm send-keys -t paste x
exits_with paste 0 >/dev/null

# Names beyond ASCII, typed in a UTF-8 locale, reach the file system as typed.
start accents
printf 'point [ 1 2 3 ]\n' >"$WORK/accents/modèle.iv"
enter_names accents modèle.iv sortie-é.obj
check "a typed non-ASCII name is shown as typed" wait_for accents "? modèle.iv"
check "the typed input name is the file opened" wait_for accents "Press any key to continue"
check "the typed output name is the file created" test -s "$WORK/accents/sortie-é.obj"
tm send-keys -t accents x
exits_with accents 0 >/dev/null

# A terminal that cannot move its cursor is refused with a reason.
START_ENV="TERM=dumb" start dumb
check "TERM=dumb exits with status 1" exits_with dumb 1
check "the reason names the terminal type" grep -qF 'terminal type "dumb" cannot move the cursor' "$WORK/dumb/err"
check "the terminal is restored after refusing TERM=dumb" restored dumb

# A report box cannot be answered while the terminal is too small to show
# it: a key typed then is refused with a bell, and only a key typed once
# the box is seen again answers it.
start hidden
enter_names hidden missing.iv out.obj
wait_for hidden "Unhandled Error #53" >/dev/null
tm resize-window -t hidden -x 70 -y 20
wait_for hidden "Please enlarge the terminal to 80 x 25" >/dev/null
tm send-keys -t hidden n
sleep 0.5
check "a key does not answer a box hidden by the enlarge notice" still_runs hidden
tm resize-window -t hidden -x 80 -y 25
check "enlarged again, the box is shown again" wait_for hidden "Unhandled Error #53"
sleep 0.5
check "the key typed while it was hidden did not answer it" still_runs hidden
tm send-keys -t hidden n
check "a key typed at the shown box answers it" exits_with hidden 0
check "the terminal is restored after the hidden box" restored hidden

# Keys tmux sends only under another terminal type or by name: Delete
# (byte 127 where the terminal's Backspace is ^H) erases, Ctrl+J is Enter.
# (A vt100 screen clears the rest of a row rather than drawing blanks.)
START_ENV="TERM=vt100" start vt100
wait_for vt100 " ENTER Inventor (.IV) file:" >/dev/null
tm send-keys -t vt100 "abX" BSpace c
check "Delete (byte 127) erases like Backspace" wait_for_line vt100 '^\? abc *$'
tm send-keys -t vt100 C-j
check "Ctrl+J ends the line like Enter" wait_for vt100 " ENTER Wavefront Object file (.OBJ):"
tm send-keys -t vt100 C-c
exits_with vt100 0 >/dev/null

# Moving between the buttons of a report box: Right, Left, Tab and
# Shift+Tab each move the selection; Enter answers the selected button.
for moves in "Right Left Tab BTab Tab" "Tab BTab"; do
  name=buttons$(echo "$moves" | wc -w)
  start "$name"
  enter_names "$name" missing.iv out.obj
  wait_for "$name" "Unhandled Error #53" >/dev/null
  # shellcheck disable=SC2086
  tm send-keys -t "$name" $moves Enter
  if [ "$(echo "$moves" | wc -w)" = 5 ]; then
    check "$moves then Enter answers No" exits_with "$name" 0
  else
    check "$moves then Enter answers Yes" wait_for "$name" "Line:70"
    tm send-keys -t "$name" C-c
  fi
done

echo "final screen of the whole run:"
sed 's/^/  | /' "$WORK/final-screen.txt"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
