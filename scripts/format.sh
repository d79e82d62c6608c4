#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The C++ sources in the repository's style (.clang-format: Google's, 100
# columns, includes sorted within their blocks). Without arguments it
# formats every file in place; with --check it changes nothing and fails,
# naming the files, when one is not formatted (the test command runs it).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -d .git ]; then
  mapfile -t files < <(git ls-files '*.h' '*.cpp')
else
  mapfile -t files < <(find src tests tools bench fuzz -name '*.h' -o -name '*.cpp' | sort)
fi
if [ "${1:-}" = "--check" ]; then
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! clang-format --dry-run -Werror "${files[@]}" 2> "$log"; then
    grep -o '^[^:]*\.\(h\|cpp\):' "$log" | sort -u |
      sed 's/:$/: not formatted (scripts\/format.sh formats it)/'
    exit 1
  fi
else
  clang-format -i "${files[@]}"
fi
