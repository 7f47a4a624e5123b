#!/usr/bin/env bash
# Tries the regional centre in one command: builds VELTA, starts a private PostgreSQL server
# in centre/ (its own data folder and unix socket, no TCP port; as the postgres system user
# when run as root), creates the regional database, runs `velta-centre init` with the demo
# polyclinic's books, makes the centre's key pair, receives a sealed export of the demo
# workstation and prints the status and the connection string. Run again, it reuses the server and the database and receives a new
# export. `scripts/centre.sh stop` stops the server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELTA_BUILD_DIR:-$root/build}"
centre="$root/centre"
data="$centre/pgdata"
db="velta_region"

pgbin="${VELTA_PG_BIN:-}"
if [ -z "$pgbin" ]; then
  pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
fi
if [ -z "$pgbin" ] || [ ! -x "$pgbin/pg_ctl" ]; then
  echo "Не найден сервер PostgreSQL: установите пакет postgresql (scripts/install-deps.sh)" >&2
  exit 1
fi

# The server's programs run as postgres when we are root (PostgreSQL refuses to run as root).
as_server() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

if [ "${1:-}" = "stop" ]; then
  [ -f "$data/postmaster.pid" ] && as_server "$pgbin/pg_ctl" stop -D "$data" -m fast
  exit 0
fi

"$root/scripts/build.sh"

mkdir -p "$centre"
if [ "$(id -u)" = 0 ]; then
  chown postgres: "$centre"
fi
if [ ! -f "$data/PG_VERSION" ]; then
  as_server "$pgbin/initdb" -D "$data" -U postgres --auth=trust -E UTF8 --no-locale >/dev/null
fi
if ! as_server "$pgbin/pg_ctl" status -D "$data" >/dev/null 2>&1; then
  as_server "$pgbin/pg_ctl" start -w -D "$data" -l "$centre/server.log" \
    -o "-c listen_addresses='' -c unix_socket_directories='$centre'" >/dev/null
fi
if ! as_server "$pgbin/psql" -h "$centre" -U postgres -Atqc "select 1 from pg_database where datname = '$db'" postgres | grep -q 1; then
  as_server "$pgbin/createdb" -h "$centre" -U postgres "$db"
fi
export VELTA_CENTRE_DB="postgresql:///$db?host=$centre&user=postgres"

# The demo polyclinic (as scripts/run.sh makes it) gives the region its first books.
demo="$root/demo"
if [ ! -f "$demo/main/velta.db" ]; then
  "$build/src/velta-admin" demo "$demo" "$build/src/velta"
fi
if ! "$build/src/velta-centre" status >/dev/null 2>&1; then
  "$build/src/velta-centre" init --books "$demo/main/velta.db"
fi

# A settings file from before the workstation listed its register for export gets the list
# (velta-admin init-db and demo write it when absent).
ini="$build/src/velta.ini"
if [ -f "$ini" ] && ! grep -qi '^\[Workstation-To-Server Replicated Tables\]' "$ini"; then
  printf '\n[Workstation-To-Server Replicated Tables]\n' >> "$ini"
  for t in Person Address City Street Post RegistrationArea Document PrimaryInspection ScriningCard PrimDiag MapDiag DeletedDocument; do
    printf '%s=1\n' "$t" >> "$ini"
  done
fi

# An export of a copy of the demo's database (the demo itself keeps its own export date).
wst="$centre/workstation"
mkdir -p "$wst/main" "$wst/export"
cp "$demo/main/velta.db" "$wst/main/velta.db"
rm -f "$wst/main/velta.db-wal" "$wst/main/velta.db-shm"
rm -f "$wst/export/"*.w2s*
# The centre's key pair, made once: the workstation seals its export with the public key, and
# only the centre, with the secret key (a file, never in the database), opens it.
keys="$centre/keys"
if [ ! -f "$keys/centre.key" ]; then
  "$build/src/velta-centre" keygen "$keys"
fi
"$build/src/velta-admin" centre-key "$wst/main" "$keys/centre.pub" >/dev/null
"$build/src/velta-admin" export "$wst/main" "$wst/export" >/dev/null
"$build/src/velta-centre" receive --key "$keys" --require-sealed "$wst/export/"*.w2s
echo
"$build/src/velta-centre" status
echo
echo "База данных центра: $VELTA_CENTRE_DB"
echo "  например: export VELTA_CENTRE_DB='$VELTA_CENTRE_DB'; $build/src/velta-centre status"
echo "  psql: psql -h $centre -U postgres $db"
echo "Остановить сервер: scripts/centre.sh stop"
