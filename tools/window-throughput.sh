#!/usr/bin/env bash
# Flood throughput of the window's server over the headless server's, measured in one run:
# the harness's throughput workload against the headless program and against the operator
# window (tools/window-host, Qt's offscreen platform), alternating for ROUNDS rounds (default 3),
# each beside the harness's reference relay. Prints each round and the ratio of the medians.
#
#   tools/window-throughput.sh [BENCH_DIR] [compare.sh options...]
#
# BENCH_DIR is the harness folder (default ../shared/bench beside this checkout). Only 127.0.0.1
# is used; every run is bounded by the harness's own timeouts.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$top/../shared/bench}
[ $# -gt 0 ] && shift
[ -x "$bench/compare.sh" ] || { echo "window-throughput.sh: no harness at $bench" >&2; exit 1; }
server="$top/build/velinto-server"
window="$top/build/velinto-window-host"
for f in "$server" "$window"; do
    [ -x "$f" ] || { echo "window-throughput.sh: build first (make build)" >&2; exit 1; }
done
out=${OUT:-$(mktemp -d)}
rounds=${ROUNDS:-3}
export BENCH_BUILD=${BENCH_BUILD:-$(mktemp -d)}
make -s -C "$bench" BUILD="$BENCH_BUILD" >/dev/null
export XDG_CONFIG_HOME=$(mktemp -d) # the operator's settings stay untouched
export QT_QPA_PLATFORM=offscreen

for round in $(seq 1 "$rounds"); do
    "$bench/compare.sh" -s limit-relay -w throughput --own-name headless \
        --own "$server --headless --port {port} --max-clients none" \
        --out "$out/$round-headless" "$@" >/dev/null
    "$bench/compare.sh" -s limit-relay -w throughput --own-name window \
        --own "$window --port {port}" --out "$out/$round-window" "$@" >/dev/null
done

python3 - "$out" "$rounds" <<'PY'
import json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
rates = {"headless": [], "window": []}
print(f"{'round':>5} | {'system':<8} | {'deliveries/s':>12} | {'relay':>12} | {'lost':>4} | srv cpu")
for r in range(1, rounds + 1):
    for name in ("headless", "window"):
        rows = [json.loads(l) for l in open(f"{out}/{r}-{name}/results.jsonl")]
        own = next(d for d in rows if d["label"].endswith("/" + name))
        relay = next(d for d in rows if d["label"].endswith("/limit-relay"))
        rates[name].append(own["deliveries_per_s"])
        print(f"{r:>5} | {name:<8} | {own['deliveries_per_s']:>12.0f} | "
              f"{relay['deliveries_per_s']:>12.0f} | {own['lost']:>4} | {own['server_cpu_pct']}%")
h, w = statistics.median(rates["headless"]), statistics.median(rates["window"])
print(f"median deliveries/s: headless {h:.0f}, window {w:.0f}; window over headless {w / h:.2f}")
PY
echo "results in $out"
