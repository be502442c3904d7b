#!/usr/bin/env bash
# Resident memory of the headless server per idle signed-in connection:
#   tools/memory-per-connection.sh SERVER FANOUT_BENCH [CLIENTS]
set -eu
server=$1 gen=$2 clients=${3:-1000}
port=$((20000 + RANDOM % 20000))
log=$(mktemp)
ulimit -n $((clients * 2 + 256)) 2>/dev/null || true
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$(mktemp -d)}
"$server" --headless --port "$port" --max-clients none >"$log" 2>&1 &
pid=$! # stopped by the trap below, whatever happens
trap 'kill $pid 2>/dev/null || true; rm -f "$log"' EXIT
sleep 0.5
rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
base=$(rss)
timeout 200 "$gen" --proto velinto --port "$port" --clients "$clients" --connect-only \
    --hold 5 --connect-window 32 --timeout 150 >/dev/null &
gen_pid=$!
for _ in $(seq 1 150); do
    sleep 1
    [ "$(grep -c 'Sign in' "$log")" -ge "$clients" ] && break
done
sleep 2
after=$(rss)
wait $gen_pid || true
echo "memory: $clients idle signed-in clients, RSS ${base} kB before, ${after} kB after:" \
    "$(( (after - base) * 1024 / clients )) bytes per connection"
