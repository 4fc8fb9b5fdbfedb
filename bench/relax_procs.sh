#!/usr/bin/env bash
# The default LAMMPS processes of --relax against a plain LAMMPS input, on a quiet machine and on a busy one:
#   1. -c 16 -n 400 --torus H --tiling C6 --relax (6,400 atoms) with the default processes, against the plain
#      two-stage input on one process (/usr/bin/lmp run directly, no mpirun) from the same lattice geometry:
#      the product's .lmpdat written with --geometry lattice, its angles added, harmonic bonds and angles
#      minimized, then REBO; the wall seconds of each and the energies per atom (goal: the same within
#      1e-4 eV/atom; the default no slower than the plain input when busy, at least 3 times faster quiet);
#   2. -c 40 -n 800 (32,000 atoms) with the default processes (goal: 60 s quiet, 120 s busy).
# Each item runs RUNS times (the median, min and max are printed) first as the machine is, then busy: the
# cores + 2 busy loops of the shell's own (sh -c 'while :; do :; done'), started here and ended at the end,
# once the one-minute load is above the core count (waited for up to three minutes). The one-minute load
# and the processes the batch chose (from its mpirun, if any) are printed with every run. Other work on the
# machine is not stopped: "quiet" is the machine as it is, with its load said.
#
#   bench/relax_procs.sh QUARNEL_BATCH [RUNS=3]
#
# ITEMS: which items, e.g. ITEMS=1 (default 12). MODES: quiet, busy or both (default "quiet busy").
# BIG_RUNS: the runs of item 2 (default RUNS). OLD_BATCH: another quarnel-batch (an older build) whose
# default processes are timed once beside item 1's, stopped after OLD_LIMIT seconds (default 600).
# BENCH_DIR: where the work folder goes (default /var/tmp). Needs LAMMPS (/usr/bin/lmp, lammps-data) and
# /usr/bin/python3.
set -euo pipefail
[ $# -ge 1 ] || { sed -n 2,19p "$0"; exit 2; }
batch=$(realpath "$1")
runs=${2:-3}
items=${ITEMS:-12}
modes=${MODES:-quiet busy}
python=/usr/bin/python3
lmp=/usr/bin/lmp
for program in "$batch" "$python" "$lmp"; do
  [ -x "$program" ] || { echo "not a program: $program" >&2; exit 2; }
done
cores=$(nproc)

work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/relax_procs.XXXXXX")
loops=()
stop_loops() {
  if ((${#loops[@]})); then
    kill "${loops[@]}" 2>/dev/null || true
    wait "${loops[@]}" 2>/dev/null || true  # their status is that of the signal
  fi
  loops=()
}
trap 'stop_loops; rm -rf "$work"' EXIT
failed=0

load() { cut -d' ' -f1 /proc/loadavg; }

start_loops() {
  for ((i = 0; i < cores + 2; ++i)); do
    sh -c 'while :; do :; done' &
    loops+=($!)
  done
  local waited=0
  while awk -v l="$(load)" -v c="$cores" 'BEGIN { exit !(l <= c) }'; do
    ((waited >= 180)) && { echo "(load still $(load) after three minutes; measuring anyway)"; return 0; }
    sleep 5
    waited=$((waited + 5))
  done
}

# The plain input's data: the .lmpdat with an Angles section (every pair of bonds at an atom, all at 120°
# on the hexagons) and the two-stage input beside it.
cat >"$work/plain.py" <<'PY'
import sys

src, data, script = sys.argv[1:4]
lines = open(src).read().split("\n")
atoms, bonds = [], []
section = None
header = []
for line in lines:
    word = line.split("#")[0].strip()
    if word in ("Masses", "Atoms", "Bonds"):
        section = word
        continue
    if not word:
        continue
    if section is None:
        header.append(line)
    elif section == "Atoms":
        atoms.append(word.split())
    elif section == "Bonds":
        bonds.append(tuple(int(x) for x in word.split()[2:4]))
neighbours = {int(a[0]): [] for a in atoms}
for i, j in bonds:
    neighbours[i].append(j)
    neighbours[j].append(i)
angles = []
for centre, around in neighbours.items():
    for x in range(len(around)):
        for y in range(x + 1, len(around)):
            angles.append((around[x], centre, around[y]))
with open(data, "w") as f:
    f.write("plain two-stage input\n\n")
    f.write(f"{len(atoms)} atoms\n{len(bonds)} bonds\n{len(angles)} angles\n")
    f.write("1 atom types\n1 bond types\n1 angle types\n\n")
    for line in header:
        if "lo" in line and "hi" in line:
            lo, hi, a, b = line.split()[:4]
            # Room around the torus: the relaxation moves its atoms.
            f.write(f"{float(lo) - 20} {float(hi) + 20} {a} {b}\n")
    f.write("\nMasses\n\n1 12.011\n\nAtoms # molecular\n\n")
    for a in atoms:
        f.write(f"{a[0]} 1 1 {a[4]} {a[5]} {a[6]}\n")
    f.write("\nBonds\n\n")
    for k, (i, j) in enumerate(bonds, 1):
        f.write(f"{k} 1 {i} {j}\n")
    f.write("\nAngles\n\n")
    for k, (i, j, l) in enumerate(angles, 1):
        f.write(f"{k} 1 {i} {j} {l}\n")
with open(script, "w") as f:
    f.write(f"""units metal
atom_style molecular
boundary s s s
read_data {data}
pair_style zero 4.0
pair_coeff * *
bond_style harmonic
bond_coeff 1 25 1.42
angle_style harmonic
angle_coeff 1 4 120
special_bonds lj/coul 0 0 0
neighbor 1.0 bin
neigh_modify delay 0 every 1 check yes
thermo 100
min_style cg
min_modify norm max
minimize 0 1e-6 10000 100000
delete_bonds all multi remove special
special_bonds lj/coul 1 1 1
bond_style zero
bond_coeff *
angle_style zero
angle_coeff *
pair_style rebo
pair_coeff * * /usr/share/lammps/potentials/CH.rebo C
neighbor 2.0 bin
minimize 0 1e-3 10000 100000
print "plain energy $(pe/atoms:%.10f)"
""")
PY

# Reads the energy per atom of a report (JSON Lines) of the product.
energy_of_report() {
  "$python" -c 'import json,sys
for line in open(sys.argv[1]):
    row = json.loads(line)
    if row.get("file", row.get("name", "")).endswith("c6.hin") and row.get("energy_per_atom") is not None:
        print("%.10f" % row["energy_per_atom"])' "$1"
}

# Watches for the batch's mpirun while it runs and prints its -np (1 when none appeared).
watch_np() {
  local np=1
  while kill -0 "$1" 2>/dev/null; do
    local found
    # mpirun is the batch's child, or its grandchild when the batch runs under timeout.
    found=$(ps -eo pid=,ppid=,args= | awk -v p="$1" '
      { parent[$1] = $2; line[$1] = $0 }
      END {
        for (q in line) {
          n = split(line[q], w, " ")
          if (w[3] !~ /mpirun$/ || (parent[q] != p && parent[parent[q]] != p)) continue
          for (i = 4; i < n; ++i) if (w[i] == "-np") { print w[i + 1]; exit }
        }
      }')
    [ -n "$found" ] && np=$found
    sleep 0.05
  done
  echo "$np"
}

# default C N: one --relax run with the default processes; prints "seconds processes energy load".
default_run() {
  local dir="$work/d$1_$2" l s np
  rm -rf "$dir"
  mkdir -p "$dir"
  l=$(load)
  s=$(date +%s.%N)
  ${program_prefix:-} "${run_batch:-$batch}" -c "$1" -n "$2" --torus H --tiling C6 --relax --dir "$dir" --report "$dir/report.jsonl" --quiet \
    >/dev/null 2>"$dir/stderr" &
  local pid=$!
  np=$(watch_np "$pid")
  wait "$pid" || { echo "the batch failed: $(cat "$dir/stderr")" >&2; echo "- $np - $l"; return 0; }
  local e
  e=$(date +%s.%N)
  echo "$(echo "$e - $s" | bc) $np $(energy_of_report "$dir/report.jsonl") $l"
}

# plain: the plain input of -c 16 -n 400 on one process; prints "seconds energy load".
plain_run() {
  local dir="$work/plain" l s e
  l=$(load)
  s=$(date +%s.%N)
  (cd "$dir" && OMPI_MCA_ess_singleton_isolated=1 OMPI_MCA_orte_create_session_dirs=0 \
    "$lmp" -in plain.in -log plain.log -nocite >/dev/null 2>&1)
  e=$(date +%s.%N)
  echo "$(echo "$e - $s" | bc) $(sed -n 's/^plain energy //p' "$dir/plain.log" | tail -1) $l"
}

stats() { sort -g | awk '{ v[NR] = $1 } END { printf "median %.2f s (min %.2f, max %.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }

mkdir -p "$work/plain" "$work/lattice"
"$batch" -c 16 -n 400 --torus H --tiling C6 --geometry lattice --format lmpdat --dir "$work/lattice" --quiet >/dev/null
"$python" "$work/plain.py" "$work/lattice/H164001c6.lmpdat" "$work/plain/plain.data" "$work/plain/plain.in"

echo "machine: $cores cores; load now $(cut -d' ' -f1-3 /proc/loadavg)"
for mode in $modes; do
  [ "$mode" = busy ] && { start_loops; echo "== busy: $((cores + 2)) busy loops, load $(load)"; }
  [ "$mode" = quiet ] && echo "== quiet (the machine as it is, load $(load))"
  if [[ $items == *1* ]]; then
    : >"$work/t_default" && : >"$work/t_plain"
    for ((r = 0; r < runs; ++r)); do
      read -r ds np de dl < <(default_run 16 400)
      echo "  6,400 atoms, default ($np processes, load $dl): $ds s, $de eV/atom"
      echo "$ds" >>"$work/t_default"
      read -r ps pe pl < <(plain_run)
      echo "  6,400 atoms, plain input on one process (load $pl): $ps s, $pe eV/atom"
      echo "$ps" >>"$work/t_plain"
      diff=$(awk -v a="$de" -v b="$pe" 'BEGIN { d = a - b; if (d < 0) d = -d; printf "%.2g", d }')
      ok=$(awk -v d="$diff" 'BEGIN { print (d <= 1e-4) ? "ok" : "FAIL" }')
      echo "  energies differ by $diff eV/atom: $ok"
      [ "$ok" = ok ] || failed=1
    done
    if [ -n "${OLD_BATCH:-}" ]; then
      read -r os onp oe ol < <(run_batch=$(realpath "$OLD_BATCH") program_prefix="timeout ${OLD_LIMIT:-600}" \
        default_run 16 400)
      echo "  6,400 atoms, $OLD_BATCH's default ($onp processes, load $ol): $os s (- when stopped after ${OLD_LIMIT:-600} s), $oe eV/atom"
    fi
    dm=$(stats <"$work/t_default")
    pm=$(stats <"$work/t_plain")
    d=$(sort -g "$work/t_default" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    p=$(sort -g "$work/t_plain" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    goal=$([ "$mode" = busy ] && echo 1 || echo 3)
    ok=$(awk -v d="$d" -v p="$p" -v g="$goal" 'BEGIN { print (p / d >= g) ? "ok" : "FAIL" }')
    echo "  6,400 atoms: default $dm; plain $pm; plain / default = $(awk -v d="$d" -v p="$p" 'BEGIN { printf "%.2f", p / d }') (goal >= $goal): $ok"
    [ "$ok" = ok ] || failed=1
  fi
  if [[ $items == *2* ]]; then
    : >"$work/t_big"
    for ((r = 0; r < ${BIG_RUNS:-$runs}; ++r)); do
      read -r bs np be bl < <(default_run 40 800)
      echo "  32,000 atoms, default ($np processes, load $bl): $bs s, $be eV/atom"
      echo "$bs" >>"$work/t_big"
    done
    b=$(sort -g "$work/t_big" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    goal=$([ "$mode" = busy ] && echo 120 || echo 60)
    ok=$(awk -v b="$b" -v g="$goal" 'BEGIN { print (b <= g) ? "ok" : "FAIL" }')
    echo "  32,000 atoms: default $(stats <"$work/t_big") (goal <= $goal s): $ok"
    [ "$ok" = ok ] || failed=1
  fi
  if [ "$mode" = busy ]; then stop_loops; fi
done
exit "$failed"
