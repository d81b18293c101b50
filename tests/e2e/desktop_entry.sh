#!/usr/bin/env bash
# What `cmake --install` puts in place is a desktop program: a menu entry that
# desktop-file-validate accepts, naming the installed program and an icon that
# the hicolor theme holds.
#
# Argument: the build directory.
set -euo pipefail

build=${1:?usage: $0 BUILD-DIRECTORY}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/plandrel-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

entry=$prefix/share/applications/plandrel.desktop
[[ -f $entry ]] || fail "no desktop entry under $prefix/share/applications"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"

value() { sed -n "s/^$1=//p" "$entry" | head -n1; }
[[ $(value Name) == Plandrel ]] || fail "Name is '$(value Name)'"
[[ -n $(value 'Name\[ja\]') ]] || fail "no Japanese name"
[[ -n $(value Comment) ]] || fail "no Comment"
[[ ";$(value Categories)" == *";Utility;"* && ";$(value Categories)" == *";Clock;"* ]] ||
  fail "Categories is '$(value Categories)'"

exec_name=$(value Exec)
exec_name=${exec_name%% *}
[[ -x $prefix/bin/$exec_name ]] || fail "Exec '$exec_name' is not the installed program"

icon=$(value Icon)
shopt -s nullglob
icons=("$prefix"/share/icons/hicolor/*/apps/"$icon".{png,svg,xpm})
((${#icons[@]} > 0)) || fail "no icon '$icon' in the hicolor theme"
