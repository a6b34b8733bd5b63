#!/usr/bin/env bash
# --descriptions on a table of good and bad description files, through the built programs:
# without a terminal, it prints the text the editor will show at each offset the file names (at
# every offset with --descriptions=all) and a line per item the editor reads otherwise than it
# looks, exits 0 (1 where the editor would stop on the file), and creates no file.
# Usage: descriptions.sh KVQ_ACE TZROSTER
# shellcheck source=tests/programs/prologue.sh
source "$(dirname "$0")/prologue.sh"
ace="$(realpath "$1")" roster="$(realpath "$2")"
data="$(realpath "$(dirname "$0")/../../data")"

# case NAME PROGRAM FILE_TEXT(printf format) STATUS WANT...: each WANT is a line that must be on
# stdout (or, starting with "err:", on stderr); a WANT starting with "!" must not be on stdout.
# The argument is --descriptions, or $option where set.
case_() {
  local name=$1 program=$2 text=$3 expected=$4 description before=$failures
  shift 4
  description="$(description_of "$program")"
  rm -rf "$work/folder" && mkdir "$work/folder"
  # shellcheck disable=SC2059
  [ "$text" = MISSING ] || printf "$text" >"$work/folder/$description"
  (cd "$work/folder" && exec "$program" "${option:---descriptions}" </dev/null >"$work/out" \
    2>"$work/err")
  local status=$?
  [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected"
  local listing
  listing="$(ls -A "$work/folder")"
  [ "$listing" = "$([ "$text" = MISSING ] || echo "$description")" ] ||
    fail "$name: the folder now holds: $listing"
  local want
  for want in "$@"; do
    case "$want" in
      err:*) grep -qxF -- "${want#err:}" "$work/err" || fail "$name: stderr lacks: ${want#err:}" ;;
      !*) grep -qF -- "${want#!}" "$work/out" && fail "$name: stdout holds: ${want#!}" ;;
      *) grep -qxF -- "$want" "$work/out" || fail "$name: stdout lacks: $want" ;;
    esac
  done
  if [ "$failures" -ne "$before" ]; then
    echo "--- $name stdout:" && cat "$work/out" && echo "--- stderr:" && cat "$work/err"
  fi
  grep -q $'\e' "$work/out" "$work/err" && fail "$name: an escape byte reached the output"
  LC_ALL=C grep -q $'[\x80-\xff]' "$work/out" && fail "$name: a byte beyond ASCII reached stdout"
  return 0
}

split="line 2: 'and ribbons' follows the text 'Medals' after a comma: an unquoted text ends at a \
comma, and the rest is read as a number of value 0, so '16' (line 3) describes offset 000; quote a \
text that holds a comma: 3,\"Medals, and ribbons\""

case_ "good, quoted comma" "$ace" '0,Aircraft\r\n3,"Medals, and ribbons"\r\n16,Kills\r\nEND\r\n' 0 \
  "000  Aircraft" "003  Medals, and ribbons" "016  Kills" "!092  " "!line " \
  '3 of 93 offsets have a text; the other 90 show "Unknown" (--descriptions=all lists every offset).'
option=--descriptions=all case_ "every offset" "$ace" '3,"Medals, and ribbons"\r\nEND\r\n' 0 \
  "000  Unknown" "003  Medals, and ribbons" "092  Unknown" "!093  " "!line " "!3 of 93"
case_ "lone LF line ends" "$ace" '5,Rank\n6\nGrade\nEND\n' 0 "005  Rank" "006  Grade" "!line "
# Two unquoted commas: the pairs fall back into step, so the editor reads the file without a word.
case_ "unquoted comma" "$ace" \
  '0,Aircraft\r\n3,Medals, and ribbons\r\n16,Kills\r\n20,Rank\r\n30,Score, total\r\nEND\r\n' 0 \
  "003  Medals" "000  total" "!016  " "!020  " "!030  " "$split" \
  "line 3: the text of offset 000 is '16', a number: the pairs may be out of step from here"
case_ "not a number" "$ace" '5,Rank\r\ngrade,Grade\r\nEND\r\n' 0 "000  Grade" \
  "line 2: 'grade' is not a number; it counts as 0, so 'Grade' (line 2) describes offset 000"
case_ "described twice" "$ace" '5,Rank\r\n7,x\r\n5.0,Grade\r\nEND\r\n' 0 "005  Grade" \
  "line 3: offset 005 is named 2 times, on lines 1 and 3; the editor shows the last text, 'Grade' (line 3)"
case_ "pairs after END" "$ace" '5,Rank\r\nEND\r\n\r\n6,Lost\r\n' 0 "!006  " \
  "line 4: the reading stopped at END on line 2; this and everything after it is ignored"
case_ "END as a skipped text" "$ace" '94,END\r\n6,Lost\r\nEND\r\n' 0 "!006  " \
  "line 1: number '94' names no offset (the numbers go from 0 to 93); the pair is skipped" \
  "line 1: 'END' as the text of a skipped pair ends the reading here" \
  "line 2: the reading stopped at END on line 1; this and everything after it is ignored"
case_ "one past the record" "$ace" '93,Never\r\nEND\r\n' 0 \
  "line 1: number '93' describes no byte of the record (offsets 000 to 092); its text is never shown"
case_ "long text, control bytes" "$ace" "5,$(printf 'x%.0s' {1..70})\r\n6,a\x1b[2Jb\x9b\r\nEND\r\n" 0 \
  "005  $(printf 'x%.0s' {1..65})" '006  a\x1B[2Jb\x9B' \
  "line 1: the text of offset 005 has 70 characters; the editor shows the first 65"
case_ "UTF-8" "$ace" '5,Caf\xc3\xa9\r\nEND\r\n' 0 '005  Caf\xC3\xA9' \
  "line 1: the text of offset 005 is UTF-8: the editor shows each of its bytes as a glyph of its own, so 1 character beyond ASCII (U+00E9) shows as 2 glyphs"
case_ "no END" "$ace" '5,Rank\r\n6\r\n' 1 "!005  " \
  "line 2: END is missing: the file ends after '6' on this line, read as a number, where its text is expected; the editor will stop with \"Input past end of file\"" \
  "err:kvq-ace: KVQ_ACE.DAT: Input past end of file (it ends where another item is expected) in $work/folder"
case_ "missing" "$ace" MISSING 1 \
  "err:kvq-ace: KVQ_ACE.DAT: File not found (No such file or directory) in $work/folder"
case_ "roster numbers from 1" "$roster" '1,Name\r\n17,Rank\r\n124,Last\r\nEND\r\n' 0 \
  "000  Name" "015  Name" "016  Rank" "123  Last" "!124  " \
  "The file numbers the bytes from 1: its byte number 1 is offset 000 here and on the screen."
case_ "roster name bytes share" "$roster" '1,Name\r\n3,Second letter\r\n0,Nothing\r\nEND\r\n' 0 \
  "002  Name" \
  "line 2: the text for byte number 3 (screen offset 002) is not shown: the editor shows 'Name' there" \
  "line 3: byte number '0' names no byte (the byte numbers go from 1 to 124, screen offsets 000 to 123); the pair is skipped"
case_ "roster number read in part" "$roster" '1O,Name\r\nEND\r\n' 0 "000  Name" \
  "line 1: '1O' reads as 1: a number ends at its first character that is not a digit or its one point, and the editor ignores 'O', so 'Name' (line 1) describes byte number 1 (screen offset 000)"

# The shipped files read cleanly.
for program in "$ace" "$roster"; do
  description="$(description_of "$program")"
  rm -rf "$work/folder" && mkdir "$work/folder"
  cp "$data/$description" "$work/folder/"
  (cd "$work/folder" && "$program" --descriptions >"$work/out" 2>"$work/err") ||
    fail "$description as shipped: exit status $?: $(cat "$work/err")"
  grep -q "^line " "$work/out" && fail "$description as shipped: $(grep "^line " "$work/out")"
done

finish "every description file is checked as the editor reads it"
