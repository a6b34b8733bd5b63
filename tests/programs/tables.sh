#!/usr/bin/env bash
# --compare, --export and --import through the built programs, on the demo files and on hostile
# inputs: each ends within its time limit with the status it should, every diagnostic is escaped,
# and neither the data file nor the folder changes.
# Usage: tables.sh KVQ_ACE TZROSTER MAKE_DEMO
# shellcheck source=tests/programs/prologue.sh
source "$(dirname "$0")/prologue.sh"
ace="$(realpath "$1")" roster="$(realpath "$2")"
"$3" "$work/demo" >/dev/null || {
  echo "make-demo failed"
  exit 1
}
demo="$work/demo" files="$work/files"
mkdir "$files"

# run NAME EXPECTED_STATUS PROGRAM ARGS...: runs in the demo folder with a time limit, leaves the
# streams in $work/out and $work/err, and checks the status, that no escape byte reached a
# stream, and that the folder holds what it held.
run() {
  local name=$1 expected=$2 program=$3 before after
  shift 3
  before="$(cd "$demo" && ls -A && md5sum ./*)"
  (cd "$demo" && exec timeout 20 "$program" "$@" </dev/null >"$work/out" 2>"$work/err")
  status=$?
  after="$(cd "$demo" && ls -A && md5sum ./*)"
  [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected: $(head -c 600 "$work/err")"
  [ "$before" = "$after" ] || fail "$name: the demo folder changed"
  grep -q $'\e' "$work/out" "$work/err" && fail "$name: an escape byte reached the output"
  return 0
}
has() { grep -qF -- "$2" "$work/$1" || fail "$current: std$1 lacks: $2"; }
lines() {
  local n
  n="$(grep -c -- "$2" "$work/$1")"
  [ "$n" -eq "$3" ] || fail "$current: std$1 has $n lines with '$2', expected $3"
}

# A copy of each demo file with one byte of every record changed (offset 10 of a pilot, 20 of a
# roster entry, behind its name), and one 3 bytes longer.
python3 - "$demo" "$files" <<'PY'
import sys
demo, files = sys.argv[1:]
ace = bytearray(open(f"{demo}/ACE.DAT", "rb").read())
for slot in range(25):
    ace[slot * 93 + 10] ^= 0xFF
open(f"{files}/ACE.mod", "wb").write(ace)
roster = bytearray(open(f"{demo}/ROSTER.DAT", "rb").read())
for k in range(roster[2]):
    roster[4 + k * 124 + 20] ^= 0xFF
open(f"{files}/ROSTER.mod", "wb").write(roster)
open(f"{files}/ACE.longer", "wb").write(open(f"{demo}/ACE.DAT", "rb").read() + b"\1\2\3")
PY
: >"$files/empty"
mkfifo "$files/fifo"

for pair in "$ace ACE" "$roster ROSTER"; do
  read -r program stem <<<"$pair"
  name="$(basename "$program")"
  records=25 word=Pilot offset=010
  [ "$stem" = ROSTER ] && records=12 word=Entry offset=020

  current="$name --compare with itself" && run "$current" 0 "$program" --compare "$stem.DAT"
  has out "no byte differs"
  current="$name --compare, a byte of every record" && run "$current" 1 "$program" --compare "$files/$stem.mod"
  lines out "^$word [A-Z0-9]* \".*\"  offset $offset  0x" "$records"
  has out "$records bytes differ in $records of the $records records, 0 outside them"
  current="$name --compare, empty" && run "$current" 1 "$program" --compare "$files/empty"
  has out " -> --"
  for other in fifo /dev/null .; do
    current="$name --compare $other" && run "$current" 2 "$program" --compare "$files/$other"
  done
  current="$name --compare missing" && run "$current" 2 "$program" --compare "$files/none"$'\e[2J'
  has err 'none\x1B[2J: No such file or directory'

  # Exported from the changed file and imported here with -R: one change per record.
  cp "$demo/$(description_of "$program")" "$files/"
  cp "$files/$stem.mod" "$files/$stem.DAT"
  (cd "$files" && "$program" --export=all >"$work/$stem.csv") || fail "$name --export=all in $files"
  current="$name --import -R" && run "$current" 0 "$program" --import "$work/$stem.csv" -R
  lines out "  change  $word .* offset $offset  0x" "$records"
  has out "-R: $records bytes of $demo/$stem.DAT would change; nothing written"
  # The import writes each byte through the journal, in a copy of the demo folder; --undo takes
  # it back whole.
  copy="$work/import-$stem"
  rm -rf "$copy" && cp -r "$demo" "$copy"
  current="$name --import"
  (cd "$copy" && XDG_STATE_HOME="$work/state" timeout 20 "$program" --import "$work/$stem.csv" \
    </dev/null >"$work/out" 2>"$work/err") || fail "$current: exit status $?: $(head -c 600 "$work/err")"
  lines out "  change  $word .* offset $offset  0x" "$records"
  cmp -s "$copy/$stem.DAT" "$files/$stem.mod" || fail "$current: the file is not the table's"
  current="$name --undo=$records after the import"
  (cd "$copy" && XDG_STATE_HOME="$work/state" timeout 20 "$program" --undo="$records" \
    </dev/null >"$work/out" 2>"$work/err") || fail "$current: exit status $?: $(head -c 600 "$work/err")"
  lines out "(undone)" "$records"
  cmp -s "$copy/$stem.DAT" "$demo/$stem.DAT" || fail "$current: the file is not back as it was"
  current="$name --export" && run "$current" 0 "$program" --export
  [ "$(wc -l <"$work/out")" -eq $((records + 1)) ] || fail "$current: $(wc -l <"$work/out") rows"
  rm "$files/$stem.DAT"
done
current="kvq-ace --compare, longer" && run "$current" 1 "$ace" --compare "$files/ACE.longer"
has out "outside the records: 3 bytes differ, from 0x0A74 2676 to 0x0A76 2678; 3 past the end of ACE.DAT"

# Hostile tables: each refused whole, named by its line, within the time limit.
truncate -s 1G "$files/huge.csv"
python3 -c 'import sys; sys.stdout.write("pilot," + "1" * 10_000_000 + "\r\n")' >"$files/long.csv"
python3 -c 'import sys; sys.stdout.write("pilot,007\r\n1," + "2" * 300_000 + "\r\n")' >"$files/row.csv"
printf 'pilot,007\r\n1,\0\0\r\n' >"$files/nul.csv"
printf 'pilot,\e]0;owned\a\x9b2J\r\n' >"$files/control.csv"
while IFS='|' read -r file want; do
  current="kvq-ace --import $file" && run "$current" 1 "$ace" --import "$files/$file" -R
  has err "kvq-ace: import refused, nothing written: $files/$file$want"
  [ -s "$work/out" ] && fail "$current: stdout is not empty"
done <<'CASES'
fifo|: a FIFO, not a file
huge.csv|: it is longer than 1048576 bytes
long.csv|: it is longer than 1048576 bytes
row.csv| line 2: the row is longer than 262144 bytes
nul.csv| line 2: offset 007 of pilot 1: '\x00\x00' is not a number from 0 to 255
control.csv| line 1: unknown column 2 '\x1B]0;owned\x07\x9B2J'
CASES

# Without the data file nothing is created and nothing is read.
mv "$demo/ACE.DAT" "$files/ACE.DAT"
current="kvq-ace --export without ACE.DAT" && run "$current" 1 "$ace" --export
has err "kvq-ace: cannot export: $demo/ACE.DAT: No such file or directory"
current="kvq-ace --compare without ACE.DAT" && run "$current" 2 "$ace" --compare "$files/ACE.DAT"

finish "compare, export and import behave on demo files and hostile input"
