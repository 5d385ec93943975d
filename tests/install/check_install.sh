#!/usr/bin/env bash
# usage: check_install.sh <build dir> "<program;program...>"
set -uo pipefail
build=$1
IFS=';' read -r -a programs <<< "${2:-}"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; echo "FAULT: install failed"; exit 1; }
rm -f "$prefix.log"

for p in "${programs[@]}"; do
  [ -n "$p" ] || continue
  [ -x "$prefix/bin/$p" ] || fault "bin/$p missing or not executable"
done

check_help() { # every page is UTF-8 and every local link or picture of it is there
  local dir=$1
  [ -f "$dir/index.htm" ] || { fault "$dir/index.htm missing"; return; }
  local page target
  for page in "$dir"/*.htm; do
    iconv -f UTF-8 -t UTF-8 "$page" > /dev/null 2>&1 || fault "$page is not UTF-8"
    grep -q '<meta charset="utf-8">' "$page" || fault "$page does not declare UTF-8"
    while read -r target; do
      target=${target%%#*}
      [ -z "$target" ] && continue
      case $target in http:* | https:* | mailto:*) continue ;; esac
      [ -e "$dir/$target" ] || fault "$(basename "$page") points at missing $target"
    done < <(grep -o -E '(href|src)="[^"]*"' "$page" | sed -E 's/^(href|src)="(.*)"$/\2/')
  done
  # every page can be reached from the start page
  for page in "$dir"/*.htm; do
    [ "$(basename "$page")" = index.htm ] && continue
    grep -q "href=\"$(basename "$page")" "$dir/index.htm" || fault "$(basename "$page") is not linked from index.htm"
  done
}
check_help "$prefix/share/lerovani/Help"
check_help "$build/bin/Help"

desktop=$(ls "$prefix"/share/applications/*.desktop 2>/dev/null | head -n 1)
if [ -z "$desktop" ]; then
  fault "no desktop file"
else
  grep -qx 'Exec=Lerovani' "$desktop" || fault "desktop file does not start Lerovani"
  grep -qx 'Icon=lerovani' "$desktop" || fault "desktop file does not name the lerovani icon"
  grep -qx 'Categories=Office;Database;' "$desktop" || fault "desktop file categories"
  grep -q '^Name\[hu\]=' "$desktop" && grep -q '^Comment\[hu\]=' "$desktop" || fault "desktop file lacks Hungarian name or comment"
  if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$desktop" || fault "desktop-file-validate refused $desktop"
  fi
fi

icon=$prefix/share/icons/hicolor/scalable/apps/lerovani.svg
[ -f "$icon" ] && grep -q '<svg' "$icon" || fault "icon missing or not SVG"

metainfo=$(ls "$prefix"/share/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
if [ -z "$metainfo" ]; then
  fault "no metainfo file"
else
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -n "$desktop" ] && [ "$launchable" = "$(basename "$desktop")" ] || fault "metainfo launchable '$launchable' is not the installed desktop file"
  if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net "$metainfo" || fault "appstreamcli refused $metainfo"
  else
    fault "appstreamcli missing (Debian package appstream)"
  fi
fi

[ "$faults" -eq 0 ] || { echo "$faults fault(s)"; exit 1; }
echo "install tree complete"
