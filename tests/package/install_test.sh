#!/usr/bin/env bash
# `cmake --install` of a build under a fresh prefix lays out exactly the program, its man page
# and its documentation, and the program runs from there, away from the build.
#
#   install_test.sh BUILD_DIR PREFIX VERSION
set -uo pipefail
build=${1:?usage: install_test.sh BUILD_DIR PREFIX VERSION}
prefix=${2:?}
version=${3:?}

rm -rf "$prefix"
if ! cmake --install "$build" --prefix "$prefix"; then
  echo "FAIL: cmake --install failed"
  exit 1
fi

status=0
# Every file as "mode path" under the prefix.
files=$(cd "$prefix" && find . -type f -printf '%m %P\n' | sort)
expected=$(sort <<'EOF_FILES'
755 bin/tvk
644 share/man/man1/tvk.1
644 share/doc/tvk/README.md
644 share/doc/tvk/LICENSE
EOF_FILES
)
if [[ $files != "$expected" ]]; then
  echo "FAIL: the installed files differ (< installed, > expected):"
  diff <(echo "$files") <(echo "$expected")
  status=1
fi

out=$(cd "$prefix" && env -i PATH=/usr/bin:/bin "$prefix/bin/tvk" -v 2>&1)
code=$?
echo "installed tvk -v: $out (exit $code)"
if [[ $code != 0 || $out != "v$version" ]]; then
  echo "FAIL: the installed tvk -v printed '$out' with exit $code"
  status=1
fi
exit $status
