#!/usr/bin/env bash
# The man page formats without a single warning from groff and from man, at the widths of a
# narrow and a wide terminal.
#
#   man_page_lint.sh PAGE
set -uo pipefail
page=${1:?usage: man_page_lint.sh PAGE}
for tool in groff man; do
  if ! command -v "$tool" >/dev/null; then
    echo "man_page_lint: $tool is not installed (scripts/setup --test installs it)"
    exit 77
  fi
done
export LC_ALL=C.UTF-8

status=0
# Prints what a check printed, and fails the test when it printed anything.
expect_silence() {
  local what=$1 said=$2
  if [[ -n $said ]]; then
    printf '%s printed:\n%s\n' "$what" "$said"
    status=1
  fi
}

expect_silence "groff -man -ww -z" "$(groff -man -ww -z "$page" 2>&1)"
for width in 60 80 120; do
  # man writes the page itself to standard output; its warnings go to standard error.
  expect_silence "MANWIDTH=$width man --warnings -l" \
    "$(MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null)"
done
# The formatted page is there, and has every section a reader looks for.
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  if ! grep -qx "$section" <<<"$text"; then
    echo "the formatted page has no section $section"
    status=1
  fi
done
exit $status
