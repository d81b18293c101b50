#!/usr/bin/env bash
# The README's run command needs only the run packages: a tree configured the
# way scripts/run does it must not look for GoogleTest or X11's headers, which
# only the tests use. Both are hidden from CMake here as on a fresh machine.
#
# Argument: the source directory.
set -euo pipefail

source_dir=${1:?usage: $0 SOURCE-DIRECTORY}
build=$(mktemp -d "${TMPDIR:-/tmp}/plandrel-run-only.XXXXXX")
trap 'rm -rf "$build"' EXIT

if ! cmake -S "$source_dir" -B "$build" -G Ninja \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON \
  >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "FAIL: the program's tree cannot be configured without the test packages" >&2
  exit 1
fi
grep -q '^BUILD_TESTING:BOOL=OFF$' "$build/CMakeCache.txt" ||
  { echo "FAIL: tests are built unless asked for" >&2; exit 1; }
echo "configured with the run packages alone"
