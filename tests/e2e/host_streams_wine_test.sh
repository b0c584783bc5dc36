#!/usr/bin/env bash
# The Windows program under Wine with standard streams that the host's shell redirected to a
# file: Wine cannot read such a handle's full identity, yet a stream that is the input or the
# output is refused as on Windows. Each run under a file size limit, so that a run that
# appends its own output to its input stops before the disk is full.
#
# usage: host_streams_wine_test.sh RUNNER PROGRAM
set -euo pipefail
readonly runner=$1 program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/Ryk.exe"
cd "$work"

failures=0
fail() {
  echo "$*"
  failures=$((failures + 1))
}

text() {
  local line
  for line in $(seq 1 3000); do printf 'Zeile %d: Gr\xfc\xdfe \xc4pfel\r\n' "$line"; done
}
text >original

# expect NAME STATUS MESSAGE SHELL-LINE: the line ends with STATUS, standard error holds
# MESSAGE, and big.TXT holds the text as it was.
expect_refused() {
  local name=$1 status=$2 message=$3 line=$4 got
  cp original big.TXT
  cp original UmlMit.TXT
  got=0
  (ulimit -f 2000 && eval "$line") 2>err || got=$?
  [ "$got" -eq "$status" ] || fail "$name: status $got, not $status"
  grep -qF -- "$message" err || fail "$name: standard error is not \"$message\": $(cat err)"
  cmp -s big.TXT original || fail "$name: big.TXT changed ($(stat -c %s big.TXT) bytes)"
}

expect_refused "standard input is the output" 1 \
  "Die Datei big.TXT ist dieselbe Datei wie (Standardeingabe) und wurde NICHT geoeffnet!" \
  '"$runner" Ryk.exe --leise --eingabe=- --ausgabe=big.TXT < big.TXT'
expect_refused "standard output is the input" 1 \
  "Die Datei big.TXT ist die Standardausgabe und wurde NICHT geoeffnet!" \
  '"$runner" Ryk.exe --leise --eingabe=big.TXT --ausgabe=- >> big.TXT'
cp original big.TXT
expect_refused "the report goes into UmlMit.TXT" 0 \
  "Die Datei UmlMit.TXT ist die Standardausgabe und wurde NICHT geoeffnet!" \
  '"$runner" Ryk.exe >> UmlMit.TXT'
[ ! -e UmlOhne.TXT ] || fail "UmlOhne.TXT was made from UmlMit.TXT and its report"

# Streams that are other files are no reason to refuse.
cp original big.TXT
"$runner" Ryk.exe --leise --eingabe=- --ausgabe=out.TXT <big.TXT >log 2>err ||
  fail "another file as standard input: $(cat err)"
grep -q 'Zeile 3000: Gruesze AEpfel' out.TXT || fail "out.TXT is not the converted text"

[ "$failures" -eq 0 ]
