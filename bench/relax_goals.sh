#!/usr/bin/env bash
# The figures of the lattice's own geometry and of the relaxing run, beside their goals, in four tables:
#   1. every hexagonal tube (TUH, TUV, TUTW*) of -c C -n N --torus H,V --tiling C6 --tube --twist all
#      --twisted-faces T --geometry lattice, for a table of C, N and T, unrelaxed: its bonds within 1 % of
#      1.42 Å and its angles within 5° of 120° (the report's ranges, which must be the ranges of its HIN
#      file too), and Open Babel, perceiving the bonds of its XYZ file by distance, finds exactly the
#      bonds of its HIN file (the same pairs);
#   2. -c 16 -n 400 --torus H --tiling C6 --geometry lattice --relax on every core and with --relax-procs 1:
#      the wall seconds (goal 10 s on every core), bonds broken (goal 0), bonds within 1.38–1.48 Å and
#      angles within 110°–130°;
#   3. the same at -c 40 -n 800 (32,000 atoms) on every core: the wall seconds (goal 60 s), bonds broken and
#      the ranges;
#   4. strain_per_atom at c = 16 for n = 100, 200, …, 800, relaxed: it should fall as n grows.
# Items 2 and 3 are timed by quarnel_relax_bench (bench/relax_bench.cpp: the whole quarnel-batch process,
# wall clock), RUNS times each (median, min, max), and the ranges of the relaxed HIN file of its last run
# are read here as well. The machine's one-minute load is printed at the start and the end of every timed
# item; LAMMPS runs on MPI, where a busy machine costs far more than its share, so set WAIT_LOAD=L to wait
# (up to ten minutes) until the load is below L before each timed item and before table 4.
#
#   bench/relax_goals.sh QUARNEL_BATCH [RELAX_BENCH] [RUNS=3]
#
# RELAX_BENCH: the built quarnel_relax_bench (default: beside QUARNEL_BATCH). ITEMS: which tables, e.g.
# ITEMS=14 (default 1234). BENCH_DIR: where the work folder goes (default /var/tmp). Needs Debian's
# /usr/bin/python3 with python3-openbabel, and LAMMPS (/usr/bin/lmp) for the relaxing items. Each line of
# the tables ends in ok or FAIL against its goals (a batch that fails is a FAIL line of its own), and the
# script's status is 1 when any line failed.
set -euo pipefail
[ $# -ge 1 ] || { sed -n 2,26p "$0"; exit 2; }
batch=$(realpath "$1")
bench=${2:-$(dirname "$batch")/quarnel_relax_bench}
runs=${3:-3}
items=${ITEMS:-1234}
python=/usr/bin/python3
[ -x "$batch" ] || { echo "not a program: $batch" >&2; exit 2; }
[ -x "$python" ] || { echo "needs $python" >&2; exit 2; }
if [[ $items == *[23]* ]]; then
  [ -x "$bench" ] || { echo "not a program: $bench (give the built quarnel_relax_bench)" >&2; exit 2; }
  bench=$(realpath "$bench")
fi

work=$(mktemp -d "${BENCH_DIR:-/var/tmp}/relax_goals.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

load() { cut -d' ' -f1-3 /proc/loadavg; }
wait_load() {
  [ -n "${WAIT_LOAD:-}" ] || return 0
  local waited=0
  while awk -v l="$(cut -d' ' -f1 /proc/loadavg)" -v m="$WAIT_LOAD" 'BEGIN { exit !(l >= m) }'; do
    ((waited >= 600)) && { echo "(load still $(load) after ten minutes; measuring anyway)"; return 0; }
    sleep 15
    waited=$((waited + 15))
  done
}

# The reading of the files, the report and the benchmark's output.
cat >"$work/goals.py" <<'PY'
import json, math, statistics, sys
from itertools import combinations

L = 1.42  # the default --bond-length


def read_hin(path):
    """Atoms (x, y, z) and bonds {(i, j), i < j} (0-based) of a one-molecule HIN file."""
    atoms, bonds = [], set()
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w or w[0] != "atom":
                continue
            i = int(w[1]) - 1
            assert i == len(atoms), f"{path}: atoms out of order"
            atoms.append(tuple(map(float, w[7:10])))
            for j in map(int, w[11:11 + 2 * int(w[10]):2]):
                bonds.add((min(i, j - 1), max(i, j - 1)))
    return atoms, bonds


def ranges(atoms, bonds):
    """(bond min, bond max, angle min, angle max) over every bond and every pair of bonds at an atom."""
    lengths = [math.dist(atoms[i], atoms[j]) for i, j in bonds]
    around = [[] for _ in atoms]
    for i, j in bonds:
        around[i].append(j)
        around[j].append(i)
    angles = []
    for a, others in enumerate(around):
        for p, q in combinations(others, 2):
            u = [atoms[p][k] - atoms[a][k] for k in range(3)]
            v = [atoms[q][k] - atoms[a][k] for k in range(3)]
            cos = sum(x * y for x, y in zip(u, v)) / math.hypot(*u) / math.hypot(*v)
            angles.append(math.degrees(math.acos(max(-1.0, min(1.0, cos)))))
    return min(lengths), max(lengths), min(angles), max(angles)


def obabel_bonds(xyz):
    """The bonds Open Babel perceives by distance in an XYZ file, 0-based pairs. Its reading option s keeps
    them single: the orders, which take minutes to perceive on a large net, are not compared."""
    from openbabel import openbabel as ob
    ob.obErrorLog.SetOutputLevel(0)
    conv = ob.OBConversion()
    conv.SetInFormat("xyz")
    conv.AddOption("s", ob.OBConversion.INOPTIONS)
    mol = ob.OBMol()
    assert conv.ReadFile(mol, xyz), f"Open Babel cannot read {xyz}"
    return {tuple(sorted((b.GetBeginAtomIdx() - 1, b.GetEndAtomIdx() - 1))) for b in ob.OBMolBondIter(mol)}


def report_rows(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.startswith("{")]


def same(a, b, tol):
    return a is not None and abs(a - b) <= tol


def tubes(report, folder, c, n, t, seen_path):
    """Table 1's lines for one run; a product already listed (TUH and TUV do not change with T) is left out."""
    seen = set(open(seen_path).read().split())
    bad = 0
    for row in report_rows(report):
        name = row["name"][:-4]
        if not name.startswith(("TUH", "TUV", "TUTW")) or name in seen:
            continue
        seen.add(name)
        atoms, bonds = read_hin(f"{folder}/{name}.hin")
        fb = ranges(atoms, bonds)
        rb = (row["bond_min"], row["bond_max"], row["angle_min"], row["angle_max"])
        agree = all(same(r, f, 1e-4) for r, f in zip(rb, fb)) and len(bonds) == row["bonds"]
        geometry = (rb[0] >= 0.99 * L and rb[1] <= 1.01 * L and rb[2] >= 115 and rb[3] <= 125)
        perceived = obabel_bonds(f"{folder}/{name}.xyz")
        missing, extra = len(bonds - perceived), len(perceived - bonds)
        ok = agree and geometry and not missing and not extra
        bad += not ok
        print(f"{c:>4} {n:>4} {t:>2}  {name:<16} {row['atoms']:>6} {row['bonds']:>6} {row['tube_radius']:>7.3f}"
              f"  {rb[0]:.4f} {rb[1]:.4f}  {rb[2]:7.3f} {rb[3]:7.3f}  {'yes' if agree else 'NO':>5}"
              f"  {len(perceived):>6} {missing:>5} {extra:>5}  {'ok' if ok else 'FAIL'}")
    with open(seen_path, "w") as f:
        f.write("\n".join(sorted(seen)))
    return bad


def timed(bench_json, keep, name_c, name_n, goal_s, bounds):
    """Table 2 and 3's line for each benchmark of this c and n: times over the repetitions, the counters of
    the last, and the ranges of its kept HIN file."""
    with open(bench_json) as f:
        out = json.load(f)
    bad = 0
    runs = {}
    for b in out["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            if b.get("error_occurred"):
                print(f"  {b['name']}: {b.get('error_message')}")
                bad += 1
            continue
        runs.setdefault(b["run_name"], []).append(b)
    for run_name, reps in runs.items():
        procs = int(run_name.split("procs:")[1].split("/")[0])
        times = [r["real_time"] for r in reps]  # seconds: the benchmark's unit
        last = reps[-1]
        atoms, bonds = read_hin(f"{keep}/c{name_c}_n{name_n}_procs{procs}/H{name_c}{name_n}1c6.hin")
        fb = ranges(atoms, bonds)
        cb = (last["bond_min"], last["bond_max"], last["angle_min"], last["angle_max"])
        agree = all(same(r, f, 1e-4) for r, f in zip(cb, fb))
        in_bounds = (cb[0] >= bounds[0] and cb[1] <= bounds[1] and cb[2] >= bounds[2] and cb[3] <= bounds[3])
        fast = goal_s is None or statistics.median(times) <= goal_s
        ok = agree and in_bounds and fast and last["bonds_broken"] == 0 and last["bonds_formed"] == 0
        bad += not ok
        print(f"{name_c:>4} {name_n:>4} {procs if procs else 'all':>5} {int(last['atoms']):>6}"
              f"  {statistics.median(times):7.2f} {min(times):7.2f} {max(times):7.2f} {len(times):>4}"
              f"  {last['cpu_s']:7.1f} {last['load1']:5.2f}"
              f"  {int(last['bonds_broken']):>6} {int(last['bonds_formed']):>6}"
              f"  {cb[0]:.4f} {cb[1]:.4f}  {cb[2]:7.3f} {cb[3]:7.3f}  {'yes' if agree else 'NO':>5}"
              f"  {int(last['relax_steps']):>5} {'yes' if last['relax_converged'] else 'no':>4}"
              f"  {last['strain_per_atom']:.5f}  {'ok' if ok else 'FAIL'}")
        print("             each run, wall s (load at its start): "
              + ", ".join(f"{r['real_time']:.2f} ({r['load1']:.2f})" for r in reps))
    return bad


def strain(report, c):
    """Table 4: the relaxed rows, in the batch's order (n growing)."""
    bad = 0
    before = None
    for row in report_rows(report):
        if row["relax_converged"] is None:
            continue
        n = row["atoms"] // c
        s = row["strain_per_atom"]
        falls = before is None or s < before
        ok = falls and row["bonds_broken"] == 0 and row["name"] == f"H{c}{n}1c6.hin"
        bad += not ok
        print(f"{n:>5} {row['atoms']:>6} {row['torus_radius']:>9.3f} {row['energy_per_atom']:>10.5f} {s:>9.5f}"
              f"  {row['relax_steps']:>5} {'yes' if row['relax_converged'] else 'no':>4}"
              f"  {row['bonds_broken']:>6} {row['bonds_formed']:>6}"
              f"  {row['bond_min']:.4f} {row['bond_max']:.4f}  {row['angle_min']:7.3f} {row['angle_max']:7.3f}"
              f"  {'-' if before is None else ('yes' if falls else 'NO'):>5}  {'ok' if ok else 'FAIL'}")
        before = s
    return bad


if __name__ == "__main__":
    what, args = sys.argv[1], sys.argv[2:]
    if what == "tubes":
        bad = tubes(args[0], args[1], int(args[2]), int(args[3]), int(args[4]), args[5])
    elif what == "timed":
        goal = None if args[4] == "-" else float(args[4])
        bad = timed(args[0], args[1], int(args[2]), int(args[3]), goal, tuple(map(float, args[5:9])))
    else:
        bad = strain(args[0], int(args[1]))
    sys.exit(1 if bad else 0)
PY

echo "quarnel-batch: $batch"
echo "cores: $(nproc), load at the start: $(load)"

if [[ $items == *1* ]]; then
  echo
  echo "1. Hexagonal tubes, --geometry lattice, unrelaxed: bonds within 1 % of 1.42 Å (1.4058–1.4342),"
  echo "   angles within 120° ± 5°, the report's ranges those of the HIN file (file=rep), and Open Babel's"
  echo "   bonds perceived in the XYZ file (obabel) the HIN file's bonds: none missing, none extra."
  printf '%4s %4s %2s  %-16s %6s %6s %7s  %-13s  %-15s  %5s  %6s %5s %5s\n' c n T product atoms bonds radius \
    "bond min/max" "angle min/max" file= obabel miss extra
  touch "$work/seen"
  for c in 8 12 16 24 40; do
    for n in 20 100; do
      for t in 1 2 4; do
        rm -rf "$work/tubes" && mkdir "$work/tubes"
        if ! "$batch" -c "$c" -n "$n" --torus H,V --tiling C6 --tube --twist all --twisted-faces "$t" \
          --geometry lattice --format hin,xyz --dir "$work/tubes" --quiet --report "$work/tubes/r.jsonl" \
          2>"$work/stderr"; then
          printf '%4s %4s %2s  the batch failed: %s  FAIL\n' "$c" "$n" "$t" "$(tail -1 "$work/stderr")"
          failed=1
          continue
        fi
        "$python" "$work/goals.py" tubes "$work/tubes/r.jsonl" "$work/tubes" "$c" "$n" "$t" "$work/seen" ||
          failed=1
        # The batch's warnings about the tubes (a product left on the grid, say), under their lines.
        grep -E '^quarnel-batch: warning: TU(H|V|TW)' "$work/stderr" | sed 's/^/             /' || true
      done
    done
  done
fi

header_timed() {
  printf '%4s %4s %5s %6s  %7s %7s %7s %4s  %7s %5s  %6s %6s  %-13s  %-15s  %5s  %5s %4s  %7s\n' c n procs \
    atoms "wall s" min max runs "cpu s" load broken formed "bond min/max" "angle min/max" file= steps conv strain
}
# Runs the benchmarks matching the filter, RUNS times each, then prints their lines.
run_timed() {
  local filter=$1 c=$2 n=$3 goal=$4
  wait_load
  echo "   load before: $(load)"
  QUARNEL_BATCH=$batch QUARNEL_RELAX_BENCH_KEEP=$work/keep "$bench" --benchmark_filter="$filter" \
    --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=false --benchmark_format=json \
    >"$work/bench.json" 2>"$work/stderr" || { echo "the benchmark failed:" >&2; cat "$work/stderr" >&2; exit 1; }
  echo "   load after:  $(load)"
  header_timed
  "$python" "$work/goals.py" timed "$work/bench.json" "$work/keep" "$c" "$n" "$goal" 1.38 1.48 110 130 ||
    failed=1
}

if [[ $items == *2* ]]; then
  echo
  echo "2. -c 16 -n 400 --torus H --tiling C6 --geometry lattice --relax: every core (goal: median within"
  echo "   10 s) and --relax-procs 1 (the serial figure, no time goal); both: no bond broken or formed,"
  echo "   bonds within 1.38–1.48 Å, angles within 110°–130° (the benchmark's counters, from the report, and"
  echo "   file=: the same ranges read from the HIN file of the last run)."
  run_timed 'BM_RelaxHexagonalTorus/c:16/n:400/procs:0/' 16 400 10
  run_timed 'BM_RelaxHexagonalTorus/c:16/n:400/procs:1/' 16 400 -
fi

if [[ $items == *3* ]]; then
  echo
  echo "3. -c 40 -n 800 --torus H --tiling C6 --geometry lattice --relax, every core: goal a median within"
  echo "   60 s; bonds broken and the ranges (judged by the bounds of item 2)."
  run_timed 'BM_RelaxHexagonalTorus/c:40/n:800/procs:0/' 40 800 60
fi

if [[ $items == *4* ]]; then
  echo
  echo "4. strain_per_atom (eV) at c = 16, n = 100..800:100, --torus H --tiling C6 --geometry lattice --relax"
  echo "   (one batch over the sizes): it should fall as n grows (falls: below the line before)."
  wait_load
  echo "   load before: $(load)"
  "$batch" -c 16 -n 100..800:100 --torus H --tiling C6 --geometry lattice --relax --format none \
    --report "$work/strain.jsonl" >/dev/null 2>"$work/stderr" ||
    { echo "the batch failed:" >&2; cat "$work/stderr" >&2; exit 1; }
  echo "   load after:  $(load)"
  printf '%5s %6s %9s %10s %9s  %5s %4s  %6s %6s  %-13s  %-15s  %5s\n' n atoms "torus r" "E/atom" strain \
    steps conv broken formed "bond min/max" "angle min/max" falls
  "$python" "$work/goals.py" strain "$work/strain.jsonl" 16 || failed=1
fi

echo
echo "load at the end: $(load)"
exit "$failed"
