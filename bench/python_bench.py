#!/usr/bin/python3
"""The quarnel Python module beside the ways round it, timed in one run (medians of several runs).

  a. The largest product, the two-layer H torus of c = 180, n = 182 (65,520 atoms), into NumPy arrays:
     quarnel.build(...) with its positions and bonds, against reading its HIN file (written by
     product.write into a temporary folder) with Open Babel's pybel and taking its coordinates.
  b. The product report: product.report() on the products of a batch built in memory, against the whole run
     of `quarnel-batch --report FILE.jsonl --quiet` on the same batch (starting the program, building the
     products, writing their HIN files and the report).

Every run times each contender once, in turn, so that a load that comes and goes on the machine weighs on
both. Before timing, the script checks that both sides hold the same data: Open Babel's coordinates are the
positions to the HIN file's six decimals, and the command line's report rows are those of report().

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--batch build/quarnel-batch] [--runs 7]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import quarnel

LARGEST = dict(c=180, n=182, torus="H", layers=2)
REPORTED = [dict(c=40, n=100, torus="H", tiling="C6"), dict(c=180, n=182, torus="H")]


def default_batch():
    """quarnel-batch of the build folder the module was imported from, or the one on the PATH."""
    beside = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(quarnel.__file__))), "quarnel-batch")
    return beside if os.access(beside, os.X_OK) else shutil.which("quarnel-batch")


def arguments(values):
    """The command line's options for the keyword arguments of quarnel.build."""
    words = []
    for key, value in values.items():
        words += ["-" + key if len(key) == 1 else "--" + key.replace("_", "-"), str(value)]
    return words


def label(values):
    text = f"c={values['c']} n={values['n']} {values['torus']}"
    text += f" {values['tiling']}" if "tiling" in values else ""
    return text + (f" {values['layers']} layers" if values.get("layers", 1) > 1 else "")


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def quarnel_arrays():
    (product,) = quarnel.build(**LARGEST)
    return product.positions, product.bonds


def openbabel_coordinates(path):
    from openbabel import pybel

    molecule = next(pybel.readfile("hin", path))
    return np.array([atom.coords for atom in molecule]), molecule.OBMol.NumBonds()


def cli_rows(batch, values, folder):
    report = os.path.join(folder, "r.jsonl")
    subprocess.run([batch, *arguments(values), "--dir", folder, "--report", report, "--quiet"], check=True)
    with open(report) as f:
        return [json.loads(line) for line in f]




def table(title, rows):
    print(title)
    width = max(len(name) for name, _ in rows)
    for name, value in rows:
        print(f"  {name:<{width}}  {value}")
    print()


def seconds(values):
    return f"{statistics.median(values):9.4f} s"


def bench_arrays(runs, ob_runs, folder):
    (product,) = quarnel.build(**LARGEST)
    path = os.path.join(folder, product.name)
    product.write(path)
    xyz, ob_bonds = openbabel_coordinates(path)
    if xyz.shape != product.positions.shape or ob_bonds != product.bond_count:
        sys.exit(f"Open Babel read {xyz.shape[0]} atoms, {ob_bonds} bonds of {product}")
    if np.abs(xyz - product.positions).max() > 5.0000001e-7:
        sys.exit(f"Open Babel's coordinates of {path} are not the positions to six decimals")

    ours, theirs = [], []
    for run in range(max(runs, ob_runs)):
        if run < runs:
            ours.append(timed(quarnel_arrays))
        if run < ob_runs:
            theirs.append(timed(lambda: openbabel_coordinates(path)))
    table(
        f"a. {product.name}, {label(LARGEST)}: {product.atoms} atoms, {product.bond_count} bonds, into arrays",
        [
            (f"quarnel.build + positions + bonds ({len(ours)} runs)", seconds(ours)),
            (f"Open Babel pybel.readfile('hin') + coordinates ({len(theirs)} runs)", seconds(theirs)),
            ("Open Babel / quarnel", f"{statistics.median(theirs) / statistics.median(ours):9.0f} x"),
        ],
    )


def bench_report(batch, runs, values, folder):
    products = quarnel.build(**values)
    rows = cli_rows(batch, values, folder)
    if [quarnel.report_row(row) for row in rows] != [p.report() for p in products]:
        sys.exit(f"the report rows of quarnel-batch and of report() differ for {label(values)}")

    names = ", ".join(p.name for p in products)
    atoms = sum(p.atoms for p in products)
    reports, builds, whole = [], [], []
    for _ in range(runs):
        reports.append(timed(lambda: [p.report() for p in products]))
        builds.append(timed(lambda: [p.report() for p in quarnel.build(**values)]))
        whole.append(timed(lambda: cli_rows(batch, values, folder)))
    table(
        f"b. report of {label(values)}: {names} ({atoms} atoms in all; {runs} runs)",
        [
            ("report() of every product", seconds(reports)),
            ("quarnel.build + report()", seconds(builds)),
            ("quarnel-batch --report --quiet (whole run, HIN files written)", seconds(whole)),
            ("quarnel-batch / report()", f"{statistics.median(whole) / statistics.median(reports):9.2f} x"),
            ("quarnel-batch / (build + report())", f"{statistics.median(whole) / statistics.median(builds):9.2f} x"),
        ],
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--batch", default=default_batch(), help="the quarnel-batch program")
    parser.add_argument("--runs", type=int, default=7, help="runs of everything but Open Babel (default 7)")
    parser.add_argument("--ob-runs", type=int, default=3, help="runs of Open Babel, ~25 s each (default 3)")
    args = parser.parse_args()
    if not args.batch:
        sys.exit("no quarnel-batch found: give it with --batch")

    print(f"quarnel {quarnel.__version__} from {os.path.dirname(quarnel.__file__)}, {args.batch}, "
          f"{os.cpu_count()} cores\n")
    with tempfile.TemporaryDirectory(prefix="python_bench.") as folder:
        bench_arrays(args.runs, args.ob_runs, folder)
        for values in REPORTED:
            bench_report(args.batch, args.runs, values, folder)


if __name__ == "__main__":
    main()
