#!/usr/bin/env bash
# The report of every product over the sizes c = 4..40:2, n = 4..100:2 with no structure file: one sweep
# against the same single runs (one quarnel-batch process per size pair, --jobs 1, each with its own
# report file), once in a shell loop, one after the other, and once spread over the cores by xargs -P.
# Prints a table of wall seconds (median, min, max), the peak memory of the largest process, and the
# ratios: the shell loop over the sweep, and the sweep over xargs taken round by round (each round runs
# every command once, so that a load that comes and goes weighs on the ratios as little as it can).
# Figures only: it judges nothing, and the goals are printed beside the ratios for the reader.
#
#   bench/sweep_bench.sh QUARNEL_BATCH [RUNS=5] [LOOP_RUNS=1]
#
# RUNS rounds of xargs and the sweep, the shell loop (minutes) in the first LOOP_RUNS of them; one round
# first that is not counted, without the shell loop. Each command is timed alone (its report folder is
# cleared beforehand, untimed), by the clock of this shell around /usr/bin/time -v, which gives the peak.
# The folder for the reports is made under BENCH_DIR (default /var/tmp). At the end the sweep's rows are
# compared with the single runs' rows put one after the other, c outer and n inner: the same work must
# have been timed.
set -euo pipefail
[ $# -ge 1 ] || { sed -n 2,17p "$0"; exit 2; }
batch=$(realpath "$1")
runs=${2:-5}
loop_runs=${3:-1}
[ -x "$batch" ] || { echo "not a program: $batch" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
cores=$(nproc)
products=(--torus all --tiling all --twist all --tube --twisted-faces 2)

work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/sweep_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One line of arguments per size pair, c outer and n inner, as the sweep runs them.
pairs=0
for ((c = 4; c <= 40; c += 2)); do
  for ((n = 4; n <= 100; n += 2)); do
    echo "-c $c -n $n --report $work/single/r_${c}_$n.jsonl"
    pairs=$((pairs + 1))
  done
done >"$work/pairs"

loop() {
  local args
  while read -r -a args; do
    "$batch" "${products[@]}" --format none --jobs 1 "${args[@]}" >/dev/null
  done <"$work/pairs"
}
spread() {
  xargs -P "$cores" -L 1 "$batch" "${products[@]}" --format none --jobs 1 <"$work/pairs" >/dev/null
}
sweep() {
  "$batch" -c 4..40:2 -n 4..100:2 "${products[@]}" --format none --report "$work/sweep/sweep.jsonl" \
    >/dev/null 2>"$work/sweep/stderr"
}
export -f loop spread sweep
export batch work cores
export products_text="${products[*]}"

# Times one command: appends "round name wall_s user_s sys_s peak_kib" to the results.
timed() {
  local round=$1 name=$2 start end folder=single
  [ "$name" = sweep ] && folder=sweep
  rm -rf "${work:?}/$folder"
  mkdir "$work/$folder"
  start=$EPOCHREALTIME
  /usr/bin/time -v -o "$work/time.txt" bash -c "products=($products_text); $name" ||
    { echo "$name failed" >&2; cat "$work/time.txt" >&2; exit 1; }
  end=$EPOCHREALTIME
  awk -v r="$round" -v n="$name" -v s="$start" -v e="$end" -F': ' '
    /User time/ {u = $2} /System time/ {y = $2} /Maximum resident/ {m = $2}
    END {printf "%s %s %.6f %s %s %s\n", r, n, e - s, u, y, m}' "$work/time.txt" >>"$work/results"
}

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
timed 0 spread
timed 0 sweep
for ((round = 1; round <= runs; round++)); do
  if ((round <= loop_runs)); then timed "$round" loop; fi
  # Which of the two goes first changes from round to round.
  if ((round % 2)); then
    timed "$round" spread
    timed "$round" sweep
  else
    timed "$round" sweep
    timed "$round" spread
  fi
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

# The sweep's rows against the single runs' (of the last command that ran them), in the sweep's order.
rows=different
while read -r -a args; do cat "${args[-1]}"; done <"$work/pairs" >"$work/singles.jsonl"
cmp -s "$work/singles.jsonl" "$work/sweep/sweep.jsonl" && rows=same
row_count=$(wc -l <"$work/sweep/sweep.jsonl")

/usr/bin/python3 - "$work/results" "$cores" "$pairs" "$row_count" "$rows" "$load_start" "$load_end" \
  "$(uptime)" <<'EOF'
import statistics, sys
path, cores, pairs, row_count, rows, load_start, load_end, uptime = sys.argv[1:]
runs = {}
for line in open(path):
    r, name, wall, user, sys_, peak = line.split()
    if r == "0":
        continue
    runs.setdefault(name, {})[r] = (float(wall), float(user) + float(sys_), int(peak))
label = {"loop": "shell loop (one after the other)", "spread": f"xargs -P {cores} (single runs)",
         "sweep": "sweep (one process)"}
print(f"{pairs} size pairs (c = 4..40:2, n = 4..100:2), every product, --format none; {row_count} report rows;"
      f" sweep rows {rows} as the single runs' rows")
print(f"{cores} cores; load average at start {load_start}, at end {load_end}")
print(f"{'command':34} {'runs':>4} {'median s':>9} {'min s':>8} {'max s':>8} {'cpu s':>8} {'peak MiB':>9}")
for name in ("loop", "spread", "sweep"):
    if name not in runs:
        continue
    walls = [v[0] for v in runs[name].values()]
    cpu = statistics.median(v[1] for v in runs[name].values())
    peak = statistics.median(v[2] for v in runs[name].values()) / 1024
    print(f"{label[name]:34} {len(walls):4} {statistics.median(walls):9.2f} {min(walls):8.2f} {max(walls):8.2f}"
          f" {cpu:8.1f} {peak:9.1f}")

def ratio(a, b, goal):
    pairs_ = [runs[a][r][0] / runs[b][r][0] for r in runs[a] if r in runs[b]]
    medians = statistics.median(v[0] for v in runs[a].values()) / statistics.median(v[0] for v in runs[b].values())
    print(f"{a + ' / ' + b:15} round by round: median {statistics.median(pairs_):6.2f}  min {min(pairs_):6.2f}"
          f"  max {max(pairs_):6.2f} ({len(pairs_)} rounds); of the medians {medians:6.2f}   goal {goal}")

if "loop" in runs:
    ratio("loop", "sweep", ">= 10")
ratio("sweep", "spread", "<= 1.2")
peaks = [v[2] for v in runs["sweep"].values()]
print(f"sweep peak memory (maximum resident set size): median {statistics.median(peaks) / 1024:.1f} MiB,"
      f" max {max(peaks) / 1024:.1f} MiB")
EOF
