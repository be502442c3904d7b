#!/usr/bin/env bash
# Measures the headless server against the reference relay of the fan-out harness, side by side
# in one run, then the server's memory per idle signed-in connection.
#
#   tools/bench.sh [BENCH_DIR] [compare.sh options...]
#
# BENCH_DIR is the harness folder (default ../shared/bench beside this checkout). Only 127.0.0.1
# is used; every run is bounded by the harness's own timeouts.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$top/../shared/bench}
[ $# -gt 0 ] && shift
[ -x "$bench/compare.sh" ] || { echo "bench.sh: no harness at $bench" >&2; exit 1; }
server="$top/build/velinto-server"
[ -x "$server" ] || { echo "bench.sh: build first (make build)" >&2; exit 1; }

export BENCH_BUILD=${BENCH_BUILD:-$(mktemp -d)}
make -s -C "$bench" BUILD="$BENCH_BUILD" >/dev/null
export XDG_CONFIG_HOME=$(mktemp -d) # the server's own settings stay untouched

echo "cores: $(nproc)"
"$bench/compare.sh" -s limit-relay -w throughput,latency,wide \
    --own "$server --headless --port {port} --max-clients none" "$@"
echo
bash "$top/tools/memory-per-connection.sh" "$server" "$BENCH_BUILD/fanout-bench" 1000
