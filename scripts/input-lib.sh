# Keys and text for the program's windows, sent with xdotool as a person
# types them, each only once window_probe finds the window active and the
# keyboard focus where the input must go; typed text is read back and typed
# again a few times when it did not come. Sourced, not run, after
# wine-lib.sh. The caller sets:
#   INPUT_PROBE    window_probe.exe
#   INPUT_SECONDS  how long a state is waited for
#   INPUT_NAME     the script's name, at the start of its lines
#   INPUT_DESKTOP  the Wine desktop the program runs on, when it has one of
#                  its own (else ZARVIK_DESKTOP, if set)

probe() { ZARVIK_DESKTOP=${INPUT_DESKTOP:-${ZARVIK_DESKTOP:-}} wine "$INPUT_PROBE" "$@" 2>/dev/null | tr -d '\r'; }

# Polls the probe until the state holds, for up to <seconds>: holds <seconds>
# <probe arguments>. Prints what the probe printed last.
holds() {
  local out end=$((SECONDS + $1))
  shift
  while true; do
    if out=$(probe "$@"); then
      printf '%s\n' "$out"
      return 0
    fi
    if [ $SECONDS -ge $end ]; then
      printf '%s\n' "$out"
      return 1
    fi
    sleep 0.3
  done
}

# Tells what the probe saw, indented, on the error stream.
input_saw() { sed 's/^/  saw: /' <<<"$1" >&2; }

# Waits until the window <caption> is active with the keyboard focus on its
# control <id> (any: anywhere in it): focused <caption> <id>. Fails with a
# line that says where the focus was.
focused() {
  local out
  out=$(holds "$INPUT_SECONDS" focus "$1" "$2") && return 0
  input_saw "$out"
  echo "$INPUT_NAME: the window $1 was not active with the focus on ${2/#any/a control of it} within $INPUT_SECONDS s" >&2
  return 1
}

# Presses keys (xdotool key names) into the window <caption> once the focus
# is on its control <id>: press <caption> <id> <key>...
press() {
  focused "$1" "$2" || return 1
  shift 2
  xdotool key --delay 80 "$@"
}

# Types <text> into control <id> of the window <caption> once it has the
# focus, and waits until the control holds <text> (what was in it is
# replaced: it is empty, or its text selected). Text that did not come is
# cleared and typed again, four times in all: type_into <caption> <id> <text>.
type_into() {
  local caption=$1 id=$2 text=$3 try out
  for try in 1 2 3 4; do
    focused "$caption" "$id" || return 1
    xdotool type --delay 60 "$text"
    if [ "$id" = any ]; then
      out=$(holds "$INPUT_SECONDS" focus "$caption" any "$text") && return 0
    else  # what the field holds, wherever the focus has gone since
      out=$(holds "$INPUT_SECONDS" control "$caption" "$id" "$text") && return 0
    fi
    input_saw "$out"
    echo "$INPUT_NAME: try $try: what was typed into ${id/#any/the focused control} of $caption did not come" >&2
    probe set-text "$caption" "$id" >/dev/null || true
  done
  echo "$INPUT_NAME: the text typed into ${id/#any/the focused control} of $caption did not come in 4 tries" >&2
  return 1
}

# Waits until the probe's state no longer holds (a window, menu or editor
# gone) for up to INPUT_SECONDS: until_not <probe arguments>.
until_not() {
  local end=$((SECONDS + INPUT_SECONDS)) out
  while out=$(probe "$@"); do
    if [ $SECONDS -ge $end ]; then
      input_saw "$out"
      return 1
    fi
    sleep 0.3
  done
}
