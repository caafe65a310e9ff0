#!/usr/bin/env bash
# Syntax-checks the Windows platform sources with the MinGW-w64 cross compiler, so code that only
# builds on Windows cannot rot unseen on Linux.
set -euo pipefail
cd "$(dirname "$0")/.."
CXX=x86_64-w64-mingw32-g++-posix
shopt -s nullglob
files=(host/platform/windows/*.cpp)
if [ ${#files[@]} -eq 0 ]; then
  echo "windows check: no sources"
  exit 0
fi
for f in "${files[@]}"; do
  $CXX -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I. -DUNICODE -D_UNICODE "$f"
done
echo "windows check: ${#files[@]} files compile for x86_64-w64-mingw32"
