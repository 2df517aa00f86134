#!/usr/bin/env bash
# cmake --install into a scratch DESTDIR: the files are where they should be and nothing
# else is there (tests/packaging/installed_files.txt, without the desktop's files when the build
# has none); the installed program runs a headless show; the manual page renders without a
# warning; the desktop entry and the kiosk's example start the installed program; each icon
# is as large as its folder says; the completion offers the options, the show names, files
# and directories.
#   check_install.sh BUILD_DIR INSTALL_PREFIX DESKTOP(ON|OFF)
set -euo pipefail
export LC_ALL=C
build=$1
prefix=$2
desktop=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "check_install: $*" >&2
  failures=$((failures + 1))
}

DESTDIR="$scratch/root" cmake --install "$build" >/dev/null
root="$scratch/root$prefix"

if [ "$desktop" = ON ]; then
  expected=$(cat "$here/installed_files.txt")
else
  expected=$(grep -Ev '^share/(applications|metainfo|icons)/' "$here/installed_files.txt")
fi
installed=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$installed" != "$expected" ]; then
  fail "installed files differ from the expected ones:"
  diff <(echo "$expected") <(echo "$installed") >&2 || true
fi
[ -x "$root/games/kavron-demo" ] || fail "games/kavron-demo is not executable"

# The installed program runs a show.
status=0
"$root/games/kavron-demo" --headless --demo docs --keys ENTER --dump "$scratch/dump" || status=$?
[ "$status" -eq 0 ] || fail "the installed program's headless show ended with status $status"
[ "$(stat -c %s "$scratch/dump" 2>/dev/null || echo 0)" -eq 4000 ] || fail "the installed program wrote no screen"
"$root/games/kavron-demo" --version | grep -q '^kavron-demo [0-9]' || fail "--version of the installed program"

# The manual page, compressed, renders without a warning.
page="$scratch/kavron-demo.6"
gzip -dc "$root/share/man/man6/kavron-demo.6.gz" >"$page" || fail "the manual page is no gzip file"
warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"
grep -q '^\.TH "KAVRON-DEMO" "6"' "$page" || fail "the page is not in section 6"
grep -q "$prefix/share/doc/kavron-demo" "$page" || fail "the page does not name the doc directory"

# The kiosk's example starts the installed program as a kiosk, in a terminal.
kiosk="$root/share/doc/kavron-demo/examples/kavron-demo-kiosk.desktop"
grep -Eqx "Exec=xterm .* -e $prefix/games/kavron-demo --kiosk" "$kiosk" ||
  fail "the kiosk's example does not start $prefix/games/kavron-demo --kiosk: $(grep '^Exec=' "$kiosk")"

# The desktop entry starts the installed program; each PNG icon is as large as its folder.
if [ "$desktop" = ON ]; then
  entry="$root/share/applications/org.example.kavron_demo.desktop"
  [ "$(grep '^Exec=' "$entry")" = "Exec=$prefix/games/kavron-demo" ] ||
    fail "the desktop entry does not start $prefix/games/kavron-demo: $(grep '^Exec=' "$entry")"
  for icon in "$root"/share/icons/hicolor/*x*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$icon")")")
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r width height < <(od -A n -t u1 -j 16 -N 8 "$icon" |
      awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    [ "${width}x$height" = "$size" ] || fail "the icon in $size is ${width}x$height"
  done
fi

# The completion: COMPREPLY for a command line whose last word is being completed.
mkdir -p "$scratch/files/a dir" "$scratch/files/another"
touch "$scratch/files/a.wav" "$scratch/files/a dir/x"
completion() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _kavron_demo
           printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$root/share/bash-completion/completions/kavron-demo" "$@"
}
expect_completion() {
  local want=$1
  shift
  local got
  got=$(completion "$@" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$want" ] || fail "completing '$*': got '$got', want '$want'"
}
expect_completion "--demo --disk-faults --drive-a --dump --dump-text" kavron-demo --d
expect_completion "docs fileutil install mail" kavron-demo --demo ""
expect_completion "fileutil" kavron-demo --demo f
expect_completion "docs fileutil install mail" kavron-demo --demo = ""
expect_completion "off on" kavron-demo --headless --sound ""
expect_completion "$scratch/files/a dir $scratch/files/a.wav $scratch/files/another" kavron-demo --wav "$scratch/files/a"
expect_completion "$scratch/files/a dir $scratch/files/another" kavron-demo --drive-a "$scratch/files/a"
expect_completion "" kavron-demo --volume ""
[ "$(completion kavron-demo -- "" | wc -l)" -ge 20 ] || fail "the completion offers too few options"

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "check_install: the files, the installed program, the manual page and the completion are right"
