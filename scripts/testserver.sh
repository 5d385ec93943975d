#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests, in a folder of its own:
#
#   scripts/testserver.sh start <folder>   initdb into <folder>, start on 127.0.0.1 at a free port;
#                                          prints "export LEROVANI_TEST_PG=..." on stdout
#   scripts/testserver.sh stop <folder>    stop the cluster and remove <folder>
#   scripts/testserver.sh sweep [root]     stop the clusters of scripts/test runs that were killed
#
# eval "$(scripts/testserver.sh start /tmp/pg)" sets LEROVANI_TEST_PG for running single tests by hand.
# The same line is kept in <folder>/connection. <folder> must be new, empty, or a cluster of this
# script (a leftover is stopped and made again). Run as root, the cluster runs as the postgres user.
# LEROVANI_PG_BIN names the folder of initdb and pg_ctl when they are not in /usr/lib/postgresql.
set -euo pipefail

marker=.lerovani-testserver
role=lerovani

fail() {
  echo "testserver: $*" >&2
  exit 1
}

# Commands that touch the cluster run as its owner: PostgreSQL refuses to run as root.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd / && runuser -u postgres -- "$@")
  else
    (cd / && "$@")
  fi
}

find_bin() {
  if [ -n "${LEROVANI_PG_BIN:-}" ]; then
    [ -x "$LEROVANI_PG_BIN/initdb" ] || fail "LEROVANI_PG_BIN=$LEROVANI_PG_BIN: nincs benne initdb"
    echo "$LEROVANI_PG_BIN"
    return
  fi
  local dir
  # The newest installed server version.
  dir=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  if [ -n "$dir" ] && [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ]; then
    echo "$dir"
    return
  fi
  if command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
    dirname "$(command -v initdb)"
    return
  fi
  fail "nincs PostgreSQL-kiszolgáló (initdb, pg_ctl a /usr/lib/postgresql/<verzió>/bin mappában); telepítendő csomag: postgresql"
}

# Every process of a cluster has its data folder as working folder: that finds the postmaster and
# also the children a killed postmaster left behind.
kill_cluster_processes() {
  local data=$1 p cwd
  for p in /proc/[0-9]*; do
    cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
    if [ "$cwd" = "$data" ] || [ "$cwd" = "$data (deleted)" ]; then
      kill -KILL "${p#/proc/}" 2>/dev/null || true
    fi
  done
}

stop_cluster() {
  local folder=$1 bin data pid
  [ -d "$folder/data" ] || return 0
  data=$(cd "$folder/data" && pwd -P)
  # pg_ctl signals whatever process has the pid of the file: only when it is still this postmaster.
  pid=$(head -n 1 "$data/postmaster.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$data" ] && bin=$(find_bin 2>/dev/null); then
    as_owner "$bin/pg_ctl" stop -D "$data" -m immediate -w -t 10 >/dev/null 2>&1 || true
  fi
  kill_cluster_processes "$data"
}

cmd_stop() {
  local folder=$1
  [ -e "$folder" ] || return 0
  # A start that failed before it made anything leaves the caller's empty folder.
  if [ -d "$folder" ] && [ -z "$(ls -A "$folder")" ]; then
    rmdir "$folder"
    return 0
  fi
  [ -f "$folder/$marker" ] || fail "$folder nem e parancsfájl tesztkiszolgálójának mappája; változatlanul marad"
  stop_cluster "$folder"
  rm -rf "$folder"
}

# Makes a cluster folder empty again, or refuses a folder that holds anything else.
prepare_folder() {
  local folder=$1
  if [ -e "$folder" ]; then
    [ -d "$folder" ] || fail "$folder nem mappa"
    if [ -f "$folder/$marker" ]; then
      echo "testserver: a $folder mappában maradt kiszolgáló leállítása és törlése" >&2
      stop_cluster "$folder"
      find "$folder" -mindepth 1 -delete
    elif [ -n "$(ls -A "$folder")" ]; then
      fail "$folder nem üres és nem tesztkiszolgáló mappája; adjon meg új mappát"
    fi
  else
    mkdir -p "$folder"
  fi
  chmod 700 "$folder"
  echo "lerovani test cluster" >"$folder/$marker"
  if [ "$(id -u)" -eq 0 ]; then
    getent passwd postgres >/dev/null || fail "nincs postgres rendszerfelhasználó (postgresql csomag)"
    chown -R postgres: "$folder"
    as_owner test -w "$folder" || fail "a postgres felhasználó nem írhat a $folder mappába (egy szülőmappa el van zárva előle)"
  fi
}

port_in_use() {
  command -v ss >/dev/null || return 1
  ss -Htln "sport = :$1" 2>/dev/null | grep -q .
}

cmd_start() {
  local folder=$1 bin data sockdir pw port attempt log
  bin=$(find_bin)
  prepare_folder "$folder"
  folder=$(cd "$folder" && pwd -P)
  data=$folder/data
  log=$folder/server.log

  pw=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  # The bootstrap role is the tests' role: tests create and drop databases and collations, and the
  # cluster holds nothing else. It is reached by password only, because a superuser on a TCP port
  # could run programs as the postgres user for anyone on the machine.
  (umask 077 && echo "$pw" >"$folder/pwfile")
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$folder/pwfile"
  fi
  if ! as_owner "$bin/initdb" -D "$data" -U "$role" --pwfile="$folder/pwfile" --auth-local=trust \
    --auth-host=scram-sha-256 --encoding=UTF8 --locale=C.UTF-8 --no-sync --no-instructions \
    >"$folder/initdb.log" 2>&1; then
    tail -n 20 "$folder/initdb.log" >&2
    fail "az initdb nem sikerült: $data"
  fi
  rm -f "$folder/pwfile"

  # Unix sockets go into the folder; a path longer than the socket name limit gets none (TCP only).
  sockdir=$folder/sock
  if [ ${#sockdir} -gt 90 ]; then
    sockdir=""
  else
    as_owner mkdir -m 700 "$sockdir"
  fi
  as_owner tee -a "$data/postgresql.conf" >/dev/null <<EOF

# throw-away test cluster (synchronous_commit stays on: with it off, a VACUUM right after a commit
# cannot mark the pages all-visible, and the benchmarks would measure a server no user has)
listen_addresses = '127.0.0.1'
unix_socket_directories = '$sockdir'
fsync = off
full_page_writes = off
shared_buffers = 32MB
max_connections = 200
EOF

  for attempt in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    port_in_use "$port" && continue
    : | as_owner tee "$log" >/dev/null
    if as_owner "$bin/pg_ctl" start -D "$data" -l "$log" -o "-p $port" -w -t 60 >/dev/null 2>&1; then
      local conn="host=127.0.0.1 port=$port user=$role password=$pw"
      (umask 077 && echo "export LEROVANI_TEST_PG='$conn'" >"$folder/connection")
      echo "testserver: PostgreSQL $("$bin/pg_ctl" --version | awk '{print $3}'), 127.0.0.1:$port ($folder)" >&2
      echo "export LEROVANI_TEST_PG='$conn'"
      return 0
    fi
    # Another program took the port between the look and the start: try the next one.
    if grep -q "could not bind\|Address already in use" "$log" 2>/dev/null; then
      stop_cluster "$folder"
      continue
    fi
    tail -n 20 "$log" >&2 || true
    stop_cluster "$folder"
    fail "a PostgreSQL-kiszolgáló nem indult el: $data (napló fent)"
  done
  stop_cluster "$folder"
  fail "$attempt próbálkozás után sincs szabad port a 127.0.0.1 címen"
}

# scripts/test names its folders lerovani-pg.<its pid>.<random>; a folder whose run is gone was
# left by a killed run.
cmd_sweep() {
  local root=${1:-${TMPDIR:-/tmp}} d owner
  for d in "$root"/lerovani-pg.*; do
    [ -f "$d/$marker" ] || continue
    owner=${d##*/lerovani-pg.}
    owner=${owner%%.*}
    case $owner in
    '' | *[!0-9]*) continue ;;
    esac
    [ -d "/proc/$owner" ] && continue
    echo "testserver: egy véget ért futás kiszolgálójának törlése: $d" >&2
    cmd_stop "$d" || true
  done
}

case "${1:-}" in
start)
  [ $# -eq 2 ] || fail "használat: $0 start <mappa>"
  cmd_start "$2"
  ;;
stop)
  [ $# -eq 2 ] || fail "használat: $0 stop <mappa>"
  cmd_stop "$2"
  ;;
sweep)
  cmd_sweep "${2:-}"
  ;;
*)
  fail "használat: $0 start <mappa> | stop <mappa> | sweep [gyökér]"
  ;;
esac
