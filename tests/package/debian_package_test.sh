#!/usr/bin/env bash
# Makes the Debian package of a build with cpack, as a packager would, and takes it apart:
# its files and their modes, its control fields, its Depends against the libraries that the
# binary links, the stripped binary that runs from where it was extracted, and lintian.
#
#   debian_package_test.sh BUILD_DIR WORK_DIR VERSION MAN_PAGE LICENSE
set -uo pipefail
build=${1:?usage: debian_package_test.sh BUILD_DIR WORK_DIR VERSION MAN_PAGE LICENSE}
work=${2:?}
version=${3:?}
man_page=${4:?}
license=${5:?}
export LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Stops at once: what follows needs this step.
stop() {
  echo "FAIL: $*"
  exit 1
}

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps file objdump ldd lintian gzip; do
  command -v "$tool" >/dev/null || stop "$tool is not installed (scripts/setup --test installs it)"
done

rm -rf "$work"
mkdir -p "$work"
echo "== cpack -G DEB"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  stop "cpack failed"
fi
deb=$work/tvk_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || stop "no $(basename "$deb") in $work: $(ls "$work")"

echo "== dpkg-deb -c"
listing=$(dpkg-deb -c "$deb") || stop "dpkg-deb -c failed"
echo "$listing"
# Every entry as "mode owner path", dates and sizes left out.
entries=$(awk '{print $1, $2, $6}' <<<"$listing" | sort)
expected_entries=$(sort <<'EOF'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/tvk
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/tvk/
-rw-r--r-- root/root ./usr/share/doc/tvk/README.md.gz
-rw-r--r-- root/root ./usr/share/doc/tvk/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/tvk/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/tvk.1.gz
EOF
)
if [[ $entries != "$expected_entries" ]]; then
  fail "the package's entries differ from the expected ones (< found, > expected):"
  diff <(echo "$entries") <(echo "$expected_entries")
fi

echo "== control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tvk ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)', not utils"
[[ $(field Architecture) == $(dpkg --print-architecture) ]] || fail "Architecture is '$(field Architecture)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
description=$(field Description)
echo "$description"
# A summary line, then one paragraph: no line of it empty or wider than 79 columns.
summary=$(head -n 1 <<<"$description")
paragraph=$(tail -n +2 <<<"$description")
[[ -n $summary && -n $paragraph ]] || fail "the description needs a summary and a paragraph"
if grep -qx ' \.' <<<"$paragraph"; then fail "the description has more than one paragraph"; fi
if awk 'length > 80 {found = 1} END {exit !found}' <<<"$paragraph"; then
  fail "a line of the description is too long"
fi

echo "== Depends"
depends=$(field Depends)
echo "$depends"
# The package names alone: "libc6 (>= 2.34), libfoo1 | libfoo2" gives libc6, libfoo1, libfoo2.
mapfile -t depended < <(sed -E 's/\([^)]*\)//g; s/[,|]/\n/g' <<<"$depends" | tr -d ' ' | grep . | sort -u)
depends_on() { printf '%s\n' "${depended[@]}" | grep -Eqx "$1"; }
depends_on 'libncursesw[0-9]+' || fail "Depends lacks the ncursesw library"
depends_on 'libtinfo[0-9]+' || fail "Depends lacks the tinfo library (ncurses' terminfo part)"
depends_on 'libutf8proc[0-9]+' || fail "Depends lacks the utf8proc library"
for package in "${depended[@]}"; do
  case $package in
    *-dev | *gtest* | *gmock* | *benchmark* | *vterm* | clang* | g++* | cmake*)
      fail "Depends names $package, a build or test package" ;;
  esac
done

echo "== dpkg-deb -x"
root=$work/extracted
dpkg-deb -x "$deb" "$root" || stop "dpkg-deb -x failed"
tvk=$root/usr/bin/tvk
[[ -x $tvk ]] || stop "no executable usr/bin/tvk in the package"
kind=$(file -b "$tvk")
echo "$kind"
[[ $kind == *ELF* && $kind == *", stripped"* ]] || fail "usr/bin/tvk is not a stripped ELF program"
if objdump -h "$tvk" | grep -q '\.debug_'; then fail "usr/bin/tvk keeps debugging sections"; fi

# Depends is exactly the packages of the libraries the binary links (dpkg-shlibdeps' work),
# so a library dropped from the link (libre2 once nothing links it) leaves Depends too.
needed=$(objdump -p "$tvk" | awk '$1 == "NEEDED" {print $2}' | sort)
echo "NEEDED: $(echo $needed)"
owners=()
for soname in $needed; do
  path=$(ldd "$tvk" | awk -v lib="$soname" '$1 == lib {print $3}')
  [[ -n $path ]] || { fail "ldd does not find $soname"; continue; }
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null)
  [[ -n $owner ]] || { fail "no installed package holds $path"; continue; }
  owners+=("${owner%%:*}")
done
expected_depends=$(printf '%s\n' "${owners[@]}" | sort -u)
actual_depends=$(printf '%s\n' "${depended[@]}")
if [[ $actual_depends != "$expected_depends" ]]; then
  fail "Depends is not the packages of the linked libraries (< Depends, > linked):"
  diff <(echo "$actual_depends") <(echo "$expected_depends")
fi
if grep -q '^libre2' <<<"$needed"; then
  depends_on 'libre2-[0-9]+' || fail "the binary links libre2, Depends does not name it"
elif depends_on 'libre2.*'; then
  fail "Depends names libre2, which the binary does not link"
fi

echo "== the documentation"
if ! cmp -s <(gzip -dc "$root/usr/share/man/man1/tvk.1.gz") "$man_page"; then
  fail "usr/share/man/man1/tvk.1.gz is not the built man page"
fi
copyright=$root/usr/share/doc/tvk/copyright
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no license"
# The license's text is in it, line for line (an empty line as " .").
if ! cmp -s <(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
  "$license"; then
  fail "the copyright file does not hold the license's text"
fi
if ! gzip -dc "$root/usr/share/doc/tvk/changelog.gz" | head -n 1 | grep -q "^tvk ($version) "; then
  fail "the changelog does not start with version $version"
fi

echo "== the extracted program"
# From another directory, with nothing of the build or the home directory in sight.
out=$(cd "$work" && env -i PATH=/usr/bin:/bin "$tvk" -v 2>&1)
code=$?
echo "tvk -v: $out (exit $code)"
[[ $code == 0 && $out == "v$version" ]] || fail "the extracted tvk -v printed '$out' with exit $code"

echo "== lintian"
# Its tags go to the log; errors fail the test. Running as root draws a note on stderr.
lint=$(lintian --display-info --fail-on error "$deb" 2>&1)
code=$?
echo "$lint"
((code == 0)) || fail "lintian reports errors (exit $code)"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "the Debian package passed every check"
