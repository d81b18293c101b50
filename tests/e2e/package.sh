#!/usr/bin/env bash
# The Debian package made from this build: its name, control fields and
# exact contents, icons of the sizes they claim, metadata that software
# centres and desktops accept, a manual page that renders without a warning,
# and lintian with no error and no warning beyond the ones the README
# explains.
#
# Arguments: BUILD-DIRECTORY VERSION
set -euo pipefail

build=${1:?usage: $0 BUILD-DIRECTORY VERSION}
version=${2:?usage: $0 BUILD-DIRECTORY VERSION}
work=$(mktemp -d "${TMPDIR:-/tmp}/plandrel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The warnings that the README's packaging section explains; any other one
# fails the test.
explained_warnings=(
  initial-upload-closes-no-bugs
)

arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/out/plandrel_${version}-1_${arch}.deb
[[ -f $deb ]] || fail "no $deb; cpack made: $(ls "$work/out")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == plandrel ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version-1" ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer is '$(field Maintainer)'"
# The project has no home page: the package names none.
[[ -z $(field Homepage) ]] || fail "Homepage is '$(field Homepage)'"
depends=", $(field Depends),"
for dependency in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-ipafont \
  qt6-translations-l10n; do
  [[ $depends == *", $dependency"[\ ,]* ]] || fail "Depends lacks $dependency: $depends"
done
description=$(field Description)
[[ $(wc -l <<<"$description") -ge 3 ]] || fail "no long description: $description"

# Exactly these files, owned by root, with Debian's modes.
icon_sizes=(16 22 24 32 48 64 128 256)
expected=(
  "-rwxr-xr-x root/root ./usr/bin/plandrel"
  "-rw-r--r-- root/root ./usr/share/applications/plandrel.desktop"
  "-rw-r--r-- root/root ./usr/share/doc/plandrel/changelog.Debian.gz"
  "-rw-r--r-- root/root ./usr/share/doc/plandrel/copyright"
  "-rw-r--r-- root/root ./usr/share/man/man1/plandrel.1.gz"
  "-rw-r--r-- root/root ./usr/share/metainfo/org.example.plandrel.metainfo.xml"
)
for size in "${icon_sizes[@]}"; do
  expected+=("-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/plandrel.png")
done
dpkg-deb -c "$deb" >"$work/contents"
actual=$(awk '$1 !~ /^d/ { print $1, $2, $6 }' "$work/contents" | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $actual == "$wanted" ]] || fail "contents differ:
$(diff <(echo "$wanted") <(echo "$actual"))"
if awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' "$work/contents" | grep -q .; then
  fail "folders not 0755 root: $(awk '$1 ~ /^d/' "$work/contents")"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
# No address of a site or a mailbox the project does not have.
if { dpkg-deb -f "$deb" && zcat "$root/usr/share/doc/plandrel/changelog.Debian.gz" &&
  grep -rha . "$root"; } | grep -E 'example\.(org|com|net)'; then
  fail "the package names an address under example.org"
fi

# Each icon is a PNG of the size its folder names (width and height are the
# big-endian words at bytes 16 and 20).
for size in "${icon_sizes[@]}"; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/plandrel.png
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is no PNG"
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [[ $width == "$size" && $height == "$size" ]] || fail "$png is ${width}x$height"
done

desktop-file-validate "$root/usr/share/applications/plandrel.desktop" ||
  fail "desktop-file-validate rejects the menu entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.plandrel.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo"
grep -q '<launchable type="desktop-id">plandrel.desktop</launchable>' \
  "$root/usr/share/metainfo/org.example.plandrel.metainfo.xml" ||
  fail "the metainfo names no launchable plandrel.desktop"

# The manual page: gzip without a name or a time, rendered without a warning,
# with the sections a reader looks for.
page=$root/usr/share/man/man1/plandrel.1.gz
gzip -t "$page" || fail "$page is no gzip file"
[[ $(od -An -tx1 -j3 -N5 "$page" | tr -d ' \n') == 0000000000 ]] ||
  fail "$page keeps a name or a time in its header"
export LC_ALL=C.UTF-8 MANWIDTH=80
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns: $warnings"
rendered=$(man -l "$page" 2>/dev/null | col -b)
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES 'SEE ALSO'; do
  grep -qx "$heading" <<<"$rendered" || fail "the manual page has no $heading section"
done
for word in --check --help --version SetKolvo.def MutexName 毎日; do
  grep -qF -- "$word" <<<"$rendered" || fail "the manual page never mentions $word"
done

# lintian: no error (status 2 with --fail-on error; 1 is lintian itself
# failing), and warnings only from the explained list.
lintian_options=(--fail-on error --display-level '>=warning' --tag-display-limit 0)
((EUID == 0)) && lintian_options+=(--allow-root)
status=0
lintian "${lintian_options[@]}" "$deb" >"$work/lintian" 2>&1 || status=$?
cat "$work/lintian"
((status != 2)) || fail "lintian reports errors"
((status == 0)) || fail "lintian did not run (status $status)"
while read -r tag; do
  [[ " ${explained_warnings[*]} " == *" $tag "* ]] || fail "lintian warning $tag is not explained"
done < <(sed -n 's/^W: plandrel[^:]*: \([^ ]*\).*/\1/p' "$work/lintian" | sort -u)
echo "package $(basename "$deb") is sound"
