#!/usr/bin/env bash
# The every-product batch at c = 180, n = 182 with its files, against writing the same bytes with the same
# durability and no computation (bench/plain_writer.cpp: a temporary file, its fsync, the rename, the
# folder's fsync, for every file), side by side. Four commands, each RUNS times, in rounds (every round
# runs each once, in an order that turns from round to round):
#   batch        quarnel-batch -c 180 -n 182 --torus all --tiling all --twist all --tube --twisted-faces 2
#                --dir T (its default jobs: every core)
#   batch -j1    the same with --jobs 1
#   plain        plain_writer SOURCE T (one file after the other)
#   plain -P     plain_writer --parallel CORES SOURCE T (the flushes overlapping)
# SOURCE is the batch's own files, written once beforehand. Before each command its target folder is
# removed, made anew and the file system synced, untimed; the command is then timed alone as a whole
# process (start-up included) by the clock of this shell around /usr/bin/time. Prints the wall seconds
# (median, min, max), cpu seconds and peak memory of each, and the ratios of the batch to the plain
# writer taken round by round; also the plain writer's own time for its writing alone. Figures only: it
# judges nothing.
#
#   bench/files_bench.sh QUARNEL_BATCH [RUNS=10]
#
# PLAIN_WRITER: a built plain_writer (default: compiled here with g++ from bench/plain_writer.cpp).
# BENCH_DIR: where the folders go (default /var/tmp); it must be on a disk, not on tmpfs, where a flush
# costs nothing. The last round's folders are compared with SOURCE: every command must have written the
# same bytes, and no temporary file may be left.
set -euo pipefail
[ $# -ge 1 ] || { sed -n 2,22p "$0"; exit 2; }
batch=$(realpath "$1")
runs=${2:-10}
[ -x "$batch" ] || { echo "not a program: $batch" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
cores=$(nproc)
source_dir=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/files_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -n "${PLAIN_WRITER:-}" ]; then
  plain=$(realpath "$PLAIN_WRITER")
else
  plain=$work/plain_writer
  g++ -O2 -std=c++20 -pthread "$source_dir/plain_writer.cpp" -o "$plain"
fi

products=(-c 180 -n 182 --torus all --tiling all --twist all --tube --twisted-faces 2)
mkdir "$work/source"
"$batch" "${products[@]}" --dir "$work/source" >/dev/null
names=(batch batch-j1 plain plain-P)
# shellcheck disable=SC2034  # read through the name reference in timed
{
  run_batch=("$batch" "${products[@]}" --dir "$work/t-batch")
  run_batch_j1=("$batch" "${products[@]}" --jobs 1 --dir "$work/t-batch-j1")
  run_plain=("$plain" "$work/source" "$work/t-plain")
  run_plain_P=("$plain" --parallel "$cores" "$work/source" "$work/t-plain-P")
}

# Times one command: appends "round name wall_s cpu_s peak_kib write_s" to the results (write_s: the plain
# writer's own figure for its writing, or -).
timed() {
  local round=$1 name=$2 start end write=-
  local -n argv=run_${name//-/_}
  rm -rf "${work:?}/t-$name"
  mkdir "$work/t-$name"
  sync -f "$work"
  start=$EPOCHREALTIME
  /usr/bin/time -f '%U %S %M' -o "$work/time.txt" "${argv[@]}" >/dev/null 2>"$work/stderr" ||
    { echo "$name failed:" >&2; cat "$work/stderr" >&2; exit 1; }
  end=$EPOCHREALTIME
  if [[ $name == plain* ]]; then write=$(sed -n 's/.*write \([0-9.]*\) s$/\1/p' "$work/stderr"); fi
  read -r user sys peak <"$work/time.txt"
  echo "$round $name $(awk -v s="$start" -v e="$end" -v u="$user" -v y="$sys" 'BEGIN {
    printf "%.6f %.3f", e - s, u + y }') $peak $write" >>"$work/results"
}

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
for name in "${names[@]}"; do timed 0 "$name"; done
for ((round = 1; round <= runs; round++)); do
  for ((i = 0; i < ${#names[@]}; i++)); do timed "$round" "${names[(i + round) % ${#names[@]}]}"; done
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

same=yes
for name in "${names[@]}"; do
  diff -r "$work/source" "$work/t-$name" >/dev/null || { same="no ($name differs)"; break; }
done
files=$(find "$work/source" -type f | wc -l)
bytes=$(du -sb "$work/source" | cut -f1)

/usr/bin/python3 - "$work/results" "$cores" "$files" "$bytes" "$same" "$load_start" "$load_end" \
  "$(stat -f -c %T "$work")" <<'EOF'
import statistics, sys
path, cores, files, bytes_, same, load_start, load_end, fs = sys.argv[1:]
runs = {}
for line in open(path):
    r, name, wall, cpu, peak, write = line.split()
    if r != "0":
        runs.setdefault(name, {})[r] = (float(wall), float(cpu), int(peak), None if write == "-" else float(write))
label = {"batch": "batch (every core)", "batch-j1": "batch --jobs 1", "plain": "plain writer",
         "plain-P": f"plain writer --parallel {cores}"}
med = statistics.median
print(f"c = 180, n = 182, every product: {files} files, {int(bytes_) / 1e6:.1f} MB, on {fs};"
      f" the same bytes in every folder: {same}")
print(f"{cores} cores; load average at start {load_start}, at end {load_end}")
print(f"{'command':30} {'runs':>4} {'median s':>9} {'min s':>7} {'max s':>7} {'cpu s':>6} {'peak MiB':>8}"
      f" {'writing s':>9}")
for name in ("batch", "batch-j1", "plain", "plain-P"):
    v = runs[name].values()
    walls = [x[0] for x in v]
    writes = [x[3] for x in v if x[3] is not None]
    write = f"{med(writes):9.3f}" if writes else f"{'':9}"
    print(f"{label[name]:30} {len(walls):4} {med(walls):9.3f} {min(walls):7.3f} {max(walls):7.3f}"
          f" {med(x[1] for x in v):6.2f} {med(x[2] for x in v) / 1024:8.1f} {write}")
print("ratios, round by round (median, min, max); the goal is the batch within 1.5 times:")
for a in ("batch", "batch-j1"):
    for b in ("plain", "plain-P"):
        rounds = [r for r in runs[a] if r in runs[b]]
        whole = [runs[a][r][0] / runs[b][r][0] for r in rounds]
        alone = [runs[a][r][0] / runs[b][r][3] for r in rounds]
        print(f"  {label[a] + ' / ' + label[b]:58} {med(whole):5.2f} {min(whole):5.2f} {max(whole):5.2f}"
              f"   against its writing alone {med(alone):5.2f} {min(alone):5.2f} {max(alone):5.2f}")
EOF
