#!/usr/bin/env bash
# The set-up script asks apt for what the machine lacks and for nothing else, also when it runs
# in the project's folder, whose cmake/ is no CMake. apt-get and id are stand-ins that record
# the call and say root; PATH holds nothing else, so no build tool is installed.
# usage: install_debian_packages_test.sh tools/install-debian-packages
set -euo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/project/cmake"
printf '#!/bin/sh\necho "$*" >> "$APT_LOG"\n' > "$work/bin/apt-get"
printf '#!/bin/sh\necho 0\n' > "$work/bin/id"
chmod +x "$work/bin/apt-get" "$work/bin/id"

run_build_job() {
  rm -f "$work/apt.log"
  (cd "$work/project" && APT_LOG="$work/apt.log" PATH="$work/bin" "$BASH" "$script" build)
}

run_build_job
expected=$'update -qq\ninstall -y -qq cmake ninja-build g++ groff-base'
if [ "$(cat "$work/apt.log")" != "$expected" ]; then
  printf 'on a machine without the build tools apt was called as\n%s\n' "$(cat "$work/apt.log")"
  exit 1
fi

for tool in cmake ninja g++ groff; do
  printf '#!/bin/sh\n' > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
run_build_job
if [ -e "$work/apt.log" ]; then
  printf 'with every build tool present apt was called as\n%s\n' "$(cat "$work/apt.log")"
  exit 1
fi
