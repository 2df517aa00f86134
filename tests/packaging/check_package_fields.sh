#!/usr/bin/env bash
# The Debian package's fields and files, read with dpkg-deb, without installing it: Package,
# Section, Priority, Architecture, Version (the changelog's top entry), Depends (each library
# once, SDL2 among them however it is loaded), Recommends (FFmpeg's libraries and giflib,
# which only --video and --animation load, and which Depends never names), Installed-Size (the files' sizes), the file
# list (tests/packaging/installed_files.txt under /usr, as root's, with their modes), and the
# program stripped of its symbols and the compilers' notes.
#   check_package_fields.sh DEB            a .deb (scripts/check-package's)
#   check_package_fields.sh --cpack BUILD  makes the .deb of a build with CPack in a scratch
#                                          directory first (the fields test of the tests)
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "check_package_fields: $*" >&2
  failures=$((failures + 1))
}

if [ "${1-}" = --cpack ] && [ $# -eq 2 ]; then
  if ! (cd "$scratch" && cpack -G DEB --config "$2/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1); then
    cat "$scratch/cpack.log" >&2
    echo "check_package_fields: cpack failed" >&2
    exit 1
  fi
  debs=("$scratch"/out/kavron-demo_*.deb)
  deb=${debs[0]}
elif [ $# -eq 1 ]; then
  deb=$1
else
  echo "usage: check_package_fields.sh DEB | --cpack BUILD_DIR" >&2
  exit 2
fi
[ -f "$deb" ] || { echo "check_package_fields: no package $deb" >&2; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
expect_field() {
  local got
  got=$(field "$1")
  [ "$got" = "$2" ] || fail "$1 is '$got', not '$2'"
}
expect_field Package kavron-demo
expect_field Section games
expect_field Priority optional
expect_field Architecture "$(dpkg --print-architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description: $(field Description)"

dpkg-deb --extract "$deb" "$scratch/root"
changelog=$(gzip -dc "$scratch/root/usr/share/doc/kavron-demo/changelog.gz" 2>/dev/null | head -n 1) ||
  fail "no changelog.gz"
expect_field Version "$(sed -n 's/^kavron-demo (\([^)]*\)).*/\1/p' <<<"$changelog")"
# The README compressed as Debian's documents over 4 KB are, whole.
if gzip -dc "$scratch/root/usr/share/doc/kavron-demo/README.md.gz" >"$scratch/README.md" 2>/dev/null; then
  [ "$(head -n 1 "$scratch/README.md")" = "# kavron-demo" ] || fail "README.md.gz holds no README"
else
  fail "no README.md.gz"
fi

# Depends: the libraries the program uses, found by dpkg-shlibdeps, and SDL2 also named by
# the package itself, since the program opens it only at the first sound.
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//; /^$/d' | sort)
for library in libsdl2-2.0-0 libc6 libstdc++6 libtinfo6 libdeflate0; do
  grep -qx "$library" <<<"$names" || fail "Depends names no $library: $depends"
done
# Recommends: the libraries of --video and --animation, loaded only for them.
if grep -Eq '^lib(av|sw|gif)' <<<"$names"; then fail "Depends names a library of --video or --animation: $depends"; fi
recommends=$(field Recommends)
recommended=$(tr ',' '\n' <<<"$recommends" | sed 's/^ *//; s/[ (].*//; /^$/d' | sort)
for library in libavformat libavcodec libavutil libswscale libgif; do
  grep -Eqx "${library}[0-9]+" <<<"$recommended" || fail "Recommends names no $library: $recommends"
done

# The files: exactly the expected ones, root's, the program executable and the rest not.
contents=$(dpkg-deb --contents "$deb")
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$contents" | sed 's|^\./usr/||' | sort)
expected=$(cat "$here/installed_files.txt")
if [ "$files" != "$expected" ]; then
  fail "the package's files differ from the expected ones:"
  diff <(echo "$expected") <(echo "$files") >&2 || true
fi
while read -r mode owner _ _ _ path; do
  case "$mode" in
    d*) want=drwxr-xr-x ;;
    *) if [ "$path" = ./usr/games/kavron-demo ]; then want=-rwxr-xr-x; else want=-rw-r--r--; fi ;;
  esac
  [ "$mode" = "$want" ] || fail "$path has mode $mode, not $want"
  [ "$owner" = root/root ] || fail "$path belongs to $owner"
done <<<"$contents"

# Installed-Size, in KiB: at least the files' bytes, at most every file and directory
# rounded up to a block of 4 KiB (CPack counts blocks; dpkg rounds each file to 1 KiB).
bytes=$(awk '$1 !~ /^d/ { sum += $3 } END { print sum + 0 }' <<<"$contents")
most=$(awk '{ sum += 4 * (($1 ~ /^d/) ? 1 : int(($3 + 4095) / 4096)) } END { print sum + 0 }' <<<"$contents")
size=$(field Installed-Size)
if ! [[ "$size" =~ ^[0-9]+$ ]] || [ "$((size * 1024))" -lt "$bytes" ] || [ "$size" -gt "$most" ]; then
  fail "Installed-Size is '$size' KiB for $bytes bytes in the files (at most $most KiB)"
fi

# The program: stripped, without the compilers' .comment notes.
program="$scratch/root/usr/games/kavron-demo"
if [ -f "$program" ]; then
  sections=$(readelf --section-headers --wide "$program")
  if grep -q ' \.symtab ' <<<"$sections"; then fail "the program is not stripped"; fi
  if grep -q ' \.comment ' <<<"$sections"; then fail "the program has a .comment section"; fi
fi

if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "check_package_fields: $(basename "$deb"): $(field Package) $(field Version), section $(field Section)," \
  "$(field Installed-Size) KiB, Depends: $depends"
