#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format; with --fix, formats them in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(find engine schema common catalog maintenance tests bench \
                          \( -name '*.cpp' -o -name '*.h' \) -not -path '*/build/*' | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/lerovani-format.$$; then
  head -40 /tmp/lerovani-format.$$
  rm -f /tmp/lerovani-format.$$
  echo "A forrás nem követi a .clang-format szabályait: scripts/format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/lerovani-format.$$
