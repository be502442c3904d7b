#!/usr/bin/env bash
# Measures the headless server against the reference relay of the fan-out harness, side by side
# in one run, then the server's memory per idle signed-in connection, then the scaling series
# (tools/bench-scaling.sh: memory, deliveries/s and storm time against the number of clients,
# drawn into docs/scaling.png).
#
#   tools/bench.sh [BENCH_DIR] [compare.sh options...]
#
# SCALING=0 skips the scaling series (it takes several minutes); OUT=DIR keeps every result.
# BENCH_DIR is the harness folder (default ../shared/bench beside this checkout). Only 127.0.0.1
# is used; every run is bounded by the harness's own timeouts.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$top/../shared/bench}
[ $# -gt 0 ] && shift
[ -x "$bench/compare.sh" ] || { echo "bench.sh: no harness at $bench" >&2; exit 1; }
server="$top/build/velinto-server"
[ -x "$server" ] || { echo "bench.sh: build first (make build)" >&2; exit 1; }
out=${OUT:-$(mktemp -d)}
mkdir -p "$out"
# 1000 clients in compare.sh, 10,000 in the scaling series: two sockets each in this tree.
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"

export BENCH_BUILD=${BENCH_BUILD:-$(mktemp -d)}
make -s -C "$bench" BUILD="$BENCH_BUILD" >/dev/null
export XDG_CONFIG_HOME=$(mktemp -d) # the server's own settings stay untouched

echo "cores: $(nproc)"
"$bench/compare.sh" -s limit-relay -w throughput,latency,wide,storm \
    --own "$server --headless --port {port} --max-clients none" --out "$out/compare" "$@"
echo
bash "$top/tools/memory-per-connection.sh" "$server" "$BENCH_BUILD/fanout-bench" 1000
if [ "${SCALING:-1}" != 0 ]; then
    echo
    bash "$top/tools/bench-scaling.sh" "$BENCH_BUILD" "$out/scaling"
    cp "$out/scaling/scaling.png" "$top/docs/scaling.png"
    echo "docs/scaling.png updated; results in $out"
fi
