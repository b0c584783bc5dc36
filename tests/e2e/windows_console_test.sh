#!/usr/bin/env bash
# The report on a Windows console whose output code page is 850, as on a German Windows: the
# screen shows the characters of every text, whatever its encoding. Wine draws its console
# on the pseudo-terminal that script(1) makes, in UTF-8; the launcher sets the code page and
# starts the program in the same console.
#
# usage: windows_console_test.sh RUNNER PROGRAM LAUNCHER
set -euo pipefail
readonly runner=$1 program=$2 launcher=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/Ryk.exe"
cp "$launcher" "$work/launcher.exe"

failures=0

# The screen as text: a step of the cursor to the right as the blanks it passes over, Wine's
# other cursor and colour sequences and the CRs taken out.
screen_of() {
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\r//g' "$1"
}

# check NAME TEXT SHOWN...: with UmlMit.TXT holding TEXT (printf escapes), the screen holds
# every SHOWN.
check() {
  local name=$1 text=$2 shown
  shift 2
  printf "$text" >"$work/UmlMit.TXT"
  rm -f "$work/UmlOhne.TXT" "$work/screen"
  (cd "$work" && LC_ALL=C.UTF-8 script -qec "'$runner' launcher.exe Ryk.exe" screen \
    </dev/null >/dev/null 2>&1) || {
    echo "$name: the run failed"
    failures=$((failures + 1))
    return
  }
  for shown in "$@"; do
    if ! screen_of "$work/screen" | grep -qF -- "$shown"; then
      echo "$name: the screen does not show \"$shown\":"
      screen_of "$work/screen" | tail -n 20
      failures=$((failures + 1))
    fi
  done
}

check Windows1252 'Gr\xfc\xdfe f\xfcr 5 \x80\r\n' \
  '): Grüße für 5 €' '[ü -> ue]' '[ß -> sz]'
check Utf8 'Gr\xc3\xbc\xc3\x9fe f\xc3\xbcr 5 \xe2\x82\xac, \xe4\xb8\xad\xe6\x96\x87\r\n' \
  '): Grüße für 5 €, 中文' '[ü -> ue]' '[ß -> sz]'
check Decomposed 'Gru\xcc\x88\xc3\x9fe\r\n' '): Grüße' '[ü -> ue]'
check Utf16 '\xff\xfeG\x00r\x00\xfc\x00\xdf\x00e\x00 \x00\xac\x20\r\x00\n\x00' \
  'Grüße €' '[ü -> ue]' '[ß -> sz]'
# A title and a screen clear in a line reach the console in caret notation, not as commands.
check Controls 'Gr\xfc\xdfe\x1b]0;T\x07 \x1b[2Jx\r\n' '): Grüße^[]0;T^G ^[[2Jx' '[ü -> ue]'

[ "$failures" -eq 0 ]
