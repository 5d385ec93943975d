#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need, when missing.
# With --tests also the PostgreSQL server the tests start a throw-away cluster of; it is optional
# outside CI (CI=true): when it cannot be installed, the tests run on SQLite only.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libicu-dev
  qt6-translations-l10n pxlib-dev libzip-dev libxlsxwriter-dev libqscintilla2-qt6-dev
  adwaita-icon-theme fonts-liberation2 fonts-wine poppler-utils zip unzip sqlite3
  appstream desktop-file-utils clang-format
)
test_packages=(
  postgresql
)
missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
updated=""
install() {
  echo "Hiányzó csomagok telepítése: $*"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [ -z "$updated" ]; then
    $sudo apt-get update -qq
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"
}
mapfile -t need < <(missing "${packages[@]}")
if [ ${#need[@]} -gt 0 ]; then
  install "${need[@]}"
fi
if [ "${1:-}" = "--tests" ]; then
  mapfile -t need < <(missing "${test_packages[@]}")
  if [ ${#need[@]} -gt 0 ] && ! (install "${need[@]}"); then
    [ "${CI:-}" = "true" ] && exit 1
    echo "A PostgreSQL-kiszolgáló nem telepíthető (${need[*]}); a tesztek csak SQLite-on futnak." >&2
  fi
fi
