#!/usr/bin/env bash
# What both programs say on standard error about text from outside: a folder whose name holds
# escape sequences, a newline, C1 controls and invalid UTF-8, and the TERM variable unset, empty
# or holding escape codes. Every such byte must arrive as \xNN, valid UTF-8 text as it is, and
# each note on a line of its own.
# Usage: diagnostics.sh KVQ_ACE TZROSTER DATA_DIR
# shellcheck source=tests/programs/prologue.sh
source "$(dirname "$0")/prologue.sh"
ace=$1 roster=$2 data=$3

# The folder: set the window title, clear the screen, conceal, a newline that would forge a
# second note, a raw CSI, CSI in UTF-8 form, a Latin-1 byte and a valid "é".
raw=$'g\e]2;owned\a\e[2J\e[8m\nkvq-ace: forged\x9b31m\xc2\x9b1m\xe9-\xc3\xa9'
shown='g\x1B]2;owned\x07\x1B[2J\x1B[8m\x0Akvq-ace: forged\x9B31m\xC2\x9B1m\xE9-'$'\xc3\xa9'

for case in "kvq-ace KVQ_ACE.DAT" "tzroster KVQ_ROS.DAT"; do
  read -r name description <<<"$case"
  program=$ace
  [ "$name" = tzroster ] && program=$roster
  rm -rf "$work/top" && mkdir -p "$work/top/$raw"
  # No description file: "File not found" before the terminal is touched, the folder named.
  (cd "$work/top/$raw" && exec "$program" </dev/null >"$work/out" 2>"$work/err")
  status=$?
  [ "$status" -eq 1 ] || fail "$name in the hostile folder: exit status $status, expected 1"
  top="$(cd "$work/top" && pwd -P)"
  expected_second="$name: $description: File not found (No such file or directory) in $top/$shown"
  [ "$(sed -n 2p "$work/err")" = "$expected_second" ] ||
    fail "$name in the hostile folder: the note reads: $(sed -n 2p "$work/err" | od -c | head -5)"
  grep -q '^File not found in module ' "$work/err" || fail "$name: the report line is missing"
  [ "$(wc -l <"$work/err")" -eq 2 ] || fail "$name: stderr has $(wc -l <"$work/err") lines, expected 2"
  [ "$(grep -c "^$name: " "$work/err")" -eq 1 ] || fail "$name: not exactly one '$name: ' line"
  # Apart from the line ends and the one valid "é", only printable ASCII.
  [ -z "$(sed 's/\xc3\xa9//g' "$work/err" | LC_ALL=C tr -d '\n\040-\176')" ] ||
    fail "$name in the hostile folder: stderr holds a raw control or non-ASCII byte"
done

# TERM unset, empty or unknown: said so, with the type escaped. A pty makes the program go as
# far as the terminal check.
cp "$data/KVQ_ACE.DAT" "$work/"
term_case() {
  local label=$1 expected=$2
  shift 2
  (cd "$work" && timeout 10 "$@" script -qec "$(printf '%q' "$ace") 2>$(printf '%q' "$work/err")" \
    /dev/null </dev/null >/dev/null)
  status=$?
  [ "$status" -eq 2 ] || fail "kvq-ace with $label: exit status $status, expected 2"
  printf '%s\n' "$expected" >"$work/expected"
  cmp -s "$work/expected" "$work/err" || fail "kvq-ace with $label: stderr reads: $(od -c "$work/err")"
}
if command -v script >/dev/null; then
  term_case "TERM unset" "kvq-ace: TERM is not set" env -u TERM
  term_case "TERM empty" "kvq-ace: TERM is not set" env TERM=
  term_case "an unknown TERM" 'kvq-ace: cannot use the terminal type "no-such\x1B]2;x\x07\xC2\x9B"' \
    env $'TERM=no-such\e]2;x\a\xc2\x9b'
  [ "$(ls -A "$work")" = "$(printf "%s\n" KVQ_ACE.DAT err expected out top)" ] ||
    fail "a refused terminal left files: $(ls -A "$work")"
else
  echo "script(1) is missing: the TERM cases are skipped"
fi

finish "every outside text on stderr is escaped"
