#!/usr/bin/env bash
# cmake --install into a scratch DESTDIR: the files are where they should be and nothing
# else is there; the installed program runs a headless show; the manual page renders without
# a warning; the completion offers the options, the show names, files and directories.
#   check_install.sh BUILD_DIR INSTALL_PREFIX
set -euo pipefail
export LC_ALL=C
build=$1
prefix=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "check_install: $*" >&2
  failures=$((failures + 1))
}

DESTDIR="$scratch/root" cmake --install "$build" >/dev/null
root="$scratch/root$prefix"

expected=(
  bin/kavron-demo
  share/bash-completion/completions/kavron-demo
  share/doc/kavron-demo/LICENSE
  share/doc/kavron-demo/README.md
  share/doc/kavron-demo/copyright
  share/man/man6/kavron-demo.6
)
installed=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$installed" != "$(printf '%s\n' "${expected[@]}")" ]; then
  fail "installed files differ from the expected ones:"
  diff <(printf '%s\n' "${expected[@]}") <(echo "$installed") >&2 || true
fi
[ -x "$root/bin/kavron-demo" ] || fail "bin/kavron-demo is not executable"

# The installed program runs a show.
status=0
"$root/bin/kavron-demo" --headless --demo docs --keys ENTER --dump "$scratch/dump" || status=$?
[ "$status" -eq 0 ] || fail "the installed program's headless show ended with status $status"
[ "$(stat -c %s "$scratch/dump" 2>/dev/null || echo 0)" -eq 4000 ] || fail "the installed program wrote no screen"
"$root/bin/kavron-demo" --version | grep -q '^kavron-demo [0-9]' || fail "--version of the installed program"

# The manual page renders without a warning.
warnings=$(groff -man -ww -z "$root/share/man/man6/kavron-demo.6" 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"
grep -q '^\.TH "kavron-demo" "6"' "$root/share/man/man6/kavron-demo.6" || fail "the page is not in section 6"
grep -q "$prefix/share/doc/kavron-demo" "$root/share/man/man6/kavron-demo.6" || fail "the page does not name the doc directory"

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
