#!/usr/bin/env bash
# How cost grows with the room: for the headless server and the harness's reference relay,
#   - idle memory per connection and deliveries/s at 100, 1,000, 5,000 and 10,000 clients
#     (velinto-load: every connection reads the greeting, 2 of them sign in and send for 3 s);
#   - storm time at 250, 500, 1,000 and 2,000 clients (fanout-bench: all connect and sign in
#     at once, seconds until every one is ready).
# Writes scaling.dat and scaling.txt into OUT and draws OUT/scaling.png with gnuplot.
#
#   tools/bench-scaling.sh BENCH_BUILD OUT
#
# BENCH_BUILD holds the harness's built fanout-bench and limit-relay; SERVER and LOAD may name
# other builds of the server and of velinto-load. Only 127.0.0.1 is used;
# every run is bounded by the tools' own time-outs and by timeout(1); each server is stopped
# by the PID it was started with.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
bench_build=$1 out=$2
server=${SERVER:-$top/build/velinto-server}
load=${LOAD:-$top/build/velinto-load}
mkdir -p "$out"
# 10,000 clients mean as many sockets in the generator and in the server.
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
[ "$(ulimit -n)" -ge 10300 ] || { echo "bench-scaling: open-file limit too low" >&2; exit 1; }
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$(mktemp -d)}

pid=""
stop() { [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; pid=""; }
trap 'stop; exit 130' INT TERM
trap stop EXIT

start() { # system -> sets pid and port
    for _ in $(seq 1 20); do
        port=$((20000 + RANDOM % 12000))
        ss -Hltn "sport = :$port" | grep -q . && continue
        case $1 in
        limit-relay) timeout 900 "$bench_build/limit-relay" --port "$port" >"$out/$1.log" 2>&1 & ;;
        velinto-server) timeout 900 "$server" --headless --port "$port" --max-clients none \
            >"$out/$1.log" 2>&1 & ;;
        esac
        pid=$!
        for _ in $(seq 1 50); do
            ss -Hltn "sport = :$port" | grep -q . && return 0
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        stop
    done
    return 1
}
field() { sed -n "s/.*\"$1\":\"\{0,1\}\([^,\"}]*\).*/\1/p" <<<"$2"; }

: >"$out/results.jsonl"
for sys in limit-relay velinto-server; do
    for n in 100 1000 5000 10000; do
        start "$sys" || { echo "bench-scaling: $sys did not start" >&2; exit 1; }
        # timeout(1) wraps the server, so the server's own PID is the child of that one.
        spid=$(pgrep -P "$pid" | head -n 1)
        json=$(timeout 300 "$load" --port "$port" --clients "$n" --senders 2 --duration 3 \
            --threads 6 --connect-window 256 --timeout 200 --server-pid "${spid:-$pid}")
        echo "{\"system\":\"$sys\",\"series\":\"fanout\",${json#\{}" >>"$out/results.jsonl"
        printf '%-15s fanout %6d clients: %s\n' "$sys" "$n" "$json" >&2
        stop
    done
    for n in 250 500 1000 2000; do
        start "$sys" || { echo "bench-scaling: $sys did not start" >&2; exit 1; }
        spid=$(pgrep -P "$pid" | head -n 1)
        json=$(timeout 400 "$bench_build/fanout-bench" --proto velinto --port "$port" \
            --clients "$n" --connect-only --connect-window 0 --hold 1 --timeout 300 \
            --server-pid "${spid:-$pid}")
        echo "{\"system\":\"$sys\",\"series\":\"storm\",${json#\{}" >>"$out/results.jsonl"
        printf '%-15s storm  %6d clients: %s\n' "$sys" "$n" "$json" >&2
        stop
    done
done

# One row per client count: memory per idle connection (bytes), deliveries/s and storm seconds
# of each system; "-" where a series has no such point.
{
    echo "# clients relay_bytes relay_dps relay_storm_s server_bytes server_dps server_storm_s"
    for n in 100 250 500 1000 2000 5000 10000; do
        row="$n"
        for sys in limit-relay velinto-server; do
            f=$(grep -F "\"system\":\"$sys\",\"series\":\"fanout\",\"clients\":$n," "$out/results.jsonl")
            s=$(grep -F "\"system\":\"$sys\",\"series\":\"storm\"" "$out/results.jsonl" |
                grep -F "\"clients\":$n,")
            b=$(field idle_bytes_per_conn "$f"); d=$(field deliveries_per_s "$f")
            c=$(field connect_s "$s"); r=$(field ready "$s")
            [ -n "$s" ] && [ "$r" != "$n" ] && c="-" # not all ready: no storm time
            row="$row ${b:--} ${d:--} ${c:--}"
        done
        echo "$row"
    done
} >"$out/scaling.dat"
{
    printf '%8s | %-14s | %14s | %14s | %s\n' clients system "B/idle conn" "deliveries/s" "storm s"
    awk '!/^#/ { printf "%8s | %-14s | %14s | %14s | %s\n%8s | %-14s | %14s | %14s | %s\n",
        $1, "limit-relay", $2, $3, $4, $1, "velinto-server", $5, $6, $7 }' "$out/scaling.dat"
} | tee "$out/scaling.txt"
gnuplot -e "datafile='$out/scaling.dat'; outfile='$out/scaling.png'" "$top/tools/scaling.gp"
echo "plot: $out/scaling.png"
