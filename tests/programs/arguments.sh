#!/usr/bin/env bash
# The command line of both programs. Each form runs in a fresh folder that holds only the
# program's description file, and must give its exit status and its text on one stream while
# the other stays empty, and leave the folder as it was: no data file created, nothing changed.
# Usage: arguments.sh KVQ_ACE TZROSTER VERSION DATA_DIR
# shellcheck source=tests/programs/prologue.sh
source "$(dirname "$0")/prologue.sh"
ace=$1 roster=$2 version=$3 data=$4

# Runs PROGRAM with ARGS in a fresh folder; sets status and leaves the streams in $work/out and
# $work/err. Fails the case when the folder changed.
run_in_folder() {
  local program=$1 description
  shift
  description="$(description_of "$program")"
  rm -rf "$work/folder"
  mkdir "$work/folder"
  cp "$data/$description" "$work/folder/"
  (cd "$work/folder" && exec "$program" "$@" </dev/null >"$work/out" 2>"$work/err")
  status=$?
  local listing
  listing="$(ls -A "$work/folder")"
  [ "$listing" = "$description" ] || fail "$(basename "$program") $*: the folder now holds: $listing"
  cmp -s "$data/$description" "$work/folder/$description" ||
    fail "$(basename "$program") $*: $description was changed"
}

# check PROGRAM STATUS STREAM TEXT ARGS...: STREAM (out or err) must hold exactly TEXT and a line
# end, the other stream nothing.
check() {
  local program=$1 expected_status=$2 stream=$3 text=$4 other=out
  shift 4
  [ "$stream" = out ] && other=err
  run_in_folder "$program" "$@"
  local name
  name="$(basename "$program") $(printf '%q ' "$@")"
  [ "$status" -eq "$expected_status" ] || fail "$name: exit status $status, expected $expected_status"
  printf '%s\n' "$text" >"$work/expected"
  cmp -s "$work/expected" "$work/$stream" ||
    fail "$name: std$stream differs:$(printf '\n')$(diff "$work/expected" "$work/$stream")"
  [ -s "$work/$other" ] && fail "$name: std$other is not empty: $(cat "$work/$other")"
  return 0
}

# check_help PROGRAM DATA_FILE ARG: the usage text on stdout, status 0, stderr empty.
check_help() {
  local program=$1 data_file=$2 arg=$3 name
  name="$(basename "$program")"
  run_in_folder "$program" "$arg"
  [ "$status" -eq 0 ] || fail "$name $arg: exit status $status, expected 0"
  [ -s "$work/err" ] && fail "$name $arg: stderr is not empty: $(cat "$work/err")"
  head -n 1 "$work/out" | grep -q "^$name $version: full-screen byte editor for " ||
    fail "$name $arg: first line is: $(head -n 1 "$work/out")"
  local want
  for want in "usage: $name [-R | --history | --undo[=N] | --descriptions[=all] |" \
    "       --compare OTHER | --export[=all] | --import FILE [-R] | -h | -V]" "$data_file" "$(description_of "$program")" \
    "Enter" "Esc" "Alt-Q" "Exit status: 0 after Alt-Q" "man $name"; do
    grep -qF -- "$want" "$work/out" || fail "$name $arg: the usage text lacks \"$want\""
  done
  awk 'length > 80 { exit 1 }' "$work/out" || fail "$name $arg: a line is longer than 80 columns"
  grep -q $'\e' "$work/out" && fail "$name $arg: the usage text holds an escape byte"
  return 0
}

for arg in -h --help; do
  check_help "$ace" ACE.DAT "$arg"
  check_help "$roster" ROSTER.DAT "$arg"
done

usage_tail=$'\n'"       --compare OTHER | --export[=all] | --import FILE [-R] | -h | -V]"
ace_usage="usage: kvq-ace [-R | --history | --undo[=N] | --descriptions[=all] |$usage_tail"
roster_usage="usage: tzroster [-R | --history | --undo[=N] | --descriptions[=all] |$usage_tail"
ace_hint="; run it without arguments in the folder that holds ACE.DAT"
roster_hint="; run it without arguments in the folder that holds ROSTER.DAT"

# program  status  stream  text  arguments
check "$ace" 0 out "kvq-ace $version" -V
check "$ace" 0 out "kvq-ace $version" --version
check "$roster" 0 out "tzroster $version" -V
check "$roster" 0 out "tzroster $version" --version
check "$ace" 0 out "kvq-ace $version" --version --help
check "$ace" 2 err "kvq-ace: unexpected argument 'somefile'$ace_hint"$'\n'"$ace_usage" somefile
check "$ace" 2 err "kvq-ace: unexpected argument 'ACE.DAT'$ace_hint"$'\n'"$ace_usage" ACE.DAT
check "$ace" 2 err "kvq-ace: unexpected argument '-x'$ace_hint"$'\n'"$ace_usage" -x
check "$ace" 2 err "kvq-ace: unexpected argument '--versions'$ace_hint"$'\n'"$ace_usage" --versions
check "$ace" 2 err "kvq-ace: unexpected argument ''$ace_hint"$'\n'"$ace_usage" ""
check "$ace" 2 err "kvq-ace: unexpected argument 'somefile'$ace_hint"$'\n'"$ace_usage" --help somefile
# Control bytes in an argument are shown, not sent to the terminal.
check "$ace" 2 err "kvq-ace: unexpected argument '\\x1B[2J\\x07'$ace_hint"$'\n'"$ace_usage" $'\e[2J\a'
# C1 controls, raw and in UTF-8 form, and invalid UTF-8 are shown too; valid UTF-8 passes.
check "$ace" 2 err "kvq-ace: unexpected argument '\\x9B2J\\xC2\\x9B8m\\xFF"$'\xc3\xa9'"'$ace_hint"$'\n'"$ace_usage" \
  $'\x9b2J\xc2\x9b8m\xff\xc3\xa9'
check "$roster" 2 err "tzroster: unexpected argument 'somefile'$roster_hint"$'\n'"$roster_usage" somefile
check "$roster" 2 err "tzroster: unexpected argument 'ROSTER.DAT'$roster_hint"$'\n'"$roster_usage" ROSTER.DAT
check "$roster" 2 err "tzroster: unexpected argument '-'$roster_hint"$'\n'"$roster_usage" -
# --compare and --import take the next argument as their file, whatever it looks like.
check "$ace" 2 err "kvq-ace: --compare needs a file name after it"$'\n'"$ace_usage" --compare
check "$roster" 2 err "tzroster: --import needs a file name after it"$'\n'"$roster_usage" -R --import
check "$ace" 2 err "kvq-ace: --export does not take 'some': give --export=all for every offset"$'\n'"$ace_usage" --export=some
check "$ace" 2 err "kvq-ace: unexpected argument 'x'$ace_hint"$'\n'"$ace_usage" --compare -R x
# Every argument is read before anything is done: conflicts are refused in any order, and -V or
# -h beside them only answers.
check "$ace" 2 err "kvq-ace: -R writes nothing, so it cannot go with --undo"$'\n'"$ace_usage" --undo -R
check "$roster" 2 err "tzroster: --history and --undo cannot go together: give one of them"$'\n'"$roster_usage" \
  --history --undo
check "$ace" 2 err "kvq-ace: --undo=1 and --undo=2 are the same option: give it once"$'\n'"$ace_usage" \
  --undo=1 --undo=2
check "$ace" 2 err "kvq-ace: --undo does not take '0': N is a whole number from 1 to 100000"$'\n'"$ace_usage" \
  --undo=0
check "$ace" 0 out "kvq-ace $version" --undo --version
check "$roster" 0 out "tzroster $version" --history --descriptions -V

# On a terminal, --help must still only print: no screen is started, nothing is asked of it.
for program in "$ace" "$roster"; do
  rm -rf "$work/folder" && mkdir "$work/folder"
  cp "$data/$(description_of "$program")" "$work/folder/"
  (cd "$work/folder" && timeout 10 script -qec "$(printf '%q' "$program") --help" /dev/null \
    </dev/null >"$work/pty")
  status=$?
  [ "$status" -eq 0 ] || fail "$(basename "$program") --help on a terminal: exit status $status"
  grep -q $'\e' "$work/pty" && fail "$(basename "$program") --help on a terminal sent escape bytes"
  grep -q "usage: $(basename "$program")" "$work/pty" ||
    fail "$(basename "$program") --help on a terminal: no usage text"
done

# A help text that cannot be written is an error, not a silent success.
if [ -w /dev/full ]; then
  (cd "$work" && "$ace" --help >/dev/full 2>"$work/err")
  status=$?
  [ "$status" -eq 1 ] || fail "kvq-ace --help >/dev/full: exit status $status, expected 1"
  grep -q "^kvq-ace: write error: " "$work/err" || fail "kvq-ace --help >/dev/full: $(cat "$work/err")"
fi

# A reader that has gone (a pipe whose read end is closed before the program starts, as after
# "| head" has ended) ends the help quietly with status 1, not by SIGPIPE (141, or -13 here).
closed_pipe='import os, subprocess, sys
r, w = os.pipe()
os.close(r)
print(subprocess.call([sys.argv[1], "--help"], stdout=w, stderr=open(sys.argv[2], "w")))'
for program in "$ace" "$roster"; do
  name="$(basename "$program")"
  status="$(cd "$work" && python3 -c "$closed_pipe" "$program" "$work/err")"
  [ "$status" = 1 ] || fail "$name --help into a closed pipe: exit status $status, expected 1"
  [ -s "$work/err" ] && fail "$name --help into a closed pipe: stderr: $(cat "$work/err")"
done

finish "all argument forms behave"
