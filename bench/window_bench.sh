#!/usr/bin/env bash
# The window's batch against the headless one, at 180 x 182 with every product ticked
# (bench/bench_window.cpp): builds quarnel_window_bench in the given build folder, runs it RUNS times
# and prints, for each benchmark, the median over the runs of its time and of its ratio to the headless
# batch of the same run (a run holds every benchmark once, so that a load that comes and goes on the
# machine weighs on the ratios as little as it can).
#
#   bench/window_bench.sh BUILD_DIR [RUNS=10] [BUILD_TYPE=Release] [PLATFORM=xcb]
#
# PLATFORM xcb draws the windows on an X server of their own (xvfb-run, 1280x1024x24, OpenGL by Mesa's
# llvmpipe), as a user's window is drawn; offscreen draws them into memory, without OpenGL. The source
# is QUARNEL_SOURCE (default: the checkout the script is in). Extra arguments for the benchmark go in QUARNEL_BENCH_ARGS
# (say --benchmark_filter=OnTheMainWindow).
set -euo pipefail
[ $# -ge 1 ] || { sed -n 2,13p "$0"; exit 2; }
dir=$1
runs=${2:-10}
type=${3:-Release}
platform=${4:-xcb}
source=${QUARNEL_SOURCE:-$(cd "$(dirname "$0")/.." && pwd)}

cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DQUARNEL_BENCH=ON -DQUARNEL_WERROR=OFF >/dev/null
log=$(mktemp /tmp/window_bench.XXXXXX.log)
cmake --build "$dir" -j"$(nproc)" --target quarnel_window_bench >"$log" 2>&1 || { cat "$log"; exit 1; }
rm -f "$log"

out=$(mktemp -d /tmp/window_bench.XXXXXX)
trap 'rm -rf "$out"' EXIT
# shellcheck disable=SC2086
for ((run = 1; run <= runs; run++)); do
  args=(--benchmark_out="$out/run$run.json" --benchmark_out_format=json ${QUARNEL_BENCH_ARGS:-})
  if [ "$platform" = xcb ]; then
    QUARNEL_BENCH_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$dir/quarnel_window_bench" "${args[@]}" \
      >/dev/null 2>&1
  else
    "$dir/quarnel_window_bench" "${args[@]}" >/dev/null 2>&1
  fi
done

python3 - "$out" "$type" "$platform" "$runs" <<'EOF'
import glob, json, statistics, sys
folder, build_type, platform, runs = sys.argv[1:]
times, ratios, counters, order, loads = {}, {}, {}, [], []
for path in sorted(glob.glob(folder + "/run*.json")):
    data = json.load(open(path))
    loads.append(data["context"].get("load_avg", [0])[0])
    run = {b["run_name"].split("/")[0].replace("BM_EveryProductBatch", ""): b for b in data["benchmarks"]}
    base = run.get("Headless")
    for name, b in run.items():
        if name not in order:
            order.append(name)
        times.setdefault(name, []).append(b["real_time"])
        if base:
            ratios.setdefault(name, []).append(b["real_time"] / base["real_time"])
        counters[name] = {k: b[k] for k in ("files", "names", "paints", "composed") if k in b}
print(f"{build_type}, {platform}, {runs} runs, load {min(loads):.1f} to {max(loads):.1f}")
for name in order:
    t = times[name]
    ratio = f"{statistics.median(ratios[name]):5.2f} x" if name in ratios else ""
    extra = "  ".join(f"{k}={v:g}" for k, v in counters[name].items())
    print(f"  {name:<31} median {statistics.median(t):7.1f} ms (from {min(t):6.1f} to {max(t):6.1f})  {ratio}  {extra}")
EOF
