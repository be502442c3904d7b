#!/usr/bin/env bash
# Short fan-out run against a fresh headless server: every payload must reach every other
# connection, none twice. Used by the test suite; bounded to a few seconds, 127.0.0.1 only.
#
#   tools/load-smoke.sh SERVER LOAD [velinto-load options...]
set -u
server=$1 load=$2
shift 2
export XDG_CONFIG_HOME=$(mktemp -d) # the server's own settings stay untouched
log=$XDG_CONFIG_HOME/server.log
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$XDG_CONFIG_HOME"' EXIT

# A port another process holds makes the server exit at once; try another one.
for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 12000))
    : >"$log"
    "$server" --headless --port "$port" --max-clients none >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        [ -s "$log" ] && break # the first line says it is listening
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && [ -s "$log" ] && break
    wait "$pid" 2>/dev/null
    pid=""
done
[ -n "$pid" ] || { echo "load-smoke: the server did not start" >&2; exit 1; }

timeout 60 "$load" --port "$port" --server-pid "$pid" --timeout 20 "$@"
