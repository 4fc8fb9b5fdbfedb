#!/usr/bin/python3
"""Product.to_rdkit() timed on the large tori (medians of several runs), sanitized and not, beside the
parts of the call: the Kekulé orders, the molecule's atoms, bonds and conformer, RDKit's sanitizing without
its ring search, and the lattice's rings handed to RDKit; and, with --symmetrized, RDKit's own symmetrized
ring search (GetSymmSSSR) on the same molecule, what sanitizing used to run (minutes on these tori).

Before timing, each molecule is checked: its atoms and bonds are the product's, and its rings are the
product's faces (and the squares between two layers).

    PYTHONPATH=build/python /usr/bin/python3 bench/to_rdkit_bench.py [--runs 5] [--symmetrized]
"""

import argparse
import statistics
import time
from collections import Counter

from rdkit import Chem, rdBase

import quarnel

TORI = [
    dict(c=40, n=150, torus="H", tiling="C6"),  # 6,000 atoms
    dict(c=180, n=182, torus="H", tiling="C6"),  # 32,760 atoms
    dict(c=180, n=182, torus="H", tiling="C6", layers=2),  # 65,520 atoms
    dict(c=180, n=182, torus="H", tiling="C8"),  # 32,760 atoms, squares and octagons
]


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def label(values):
    text = f"c={values['c']} n={values['n']} {values['torus']} {values['tiling']}"
    return text + (f" {values['layers']} layers" if values.get("layers", 1) > 1 else "")


def check(product, mol):
    if (mol.GetNumAtoms(), mol.GetNumBonds()) != (product.atoms, product.bond_count):
        raise SystemExit(f"{product.name}: the molecule has other atoms or bonds than the product")
    expected = Counter(product.report()["rings"])
    if product.layers == 2:
        expected[4] += sum(1 for a, b in product.bonds.tolist() if b < product.atoms // 2)
    found = Counter(len(ring) for ring in mol.GetRingInfo().AtomRings())
    if found != expected:
        raise SystemExit(f"{product.name}: rings {dict(found)}, not the faces {dict(expected)}")


def bench(values, runs, symmetrized):
    product = quarnel.build(**values)[1]
    check(product, product.to_rdkit())
    sanitized, raw = [], []
    for _ in range(runs):
        # A product made again each run, so that its Kekulé structure is found each time.
        fresh = quarnel.build(**values)[1]
        sanitized.append(timed(fresh.to_rdkit))
        raw.append(timed(lambda: product.to_rdkit(sanitize=False)))
    mol = product.to_rdkit(sanitize=False)
    flags = Chem.SanitizeFlags
    sanitize = [timed(lambda: Chem.SanitizeMol(
        Chem.Mol(mol), flags.SANITIZE_ALL ^ flags.SANITIZE_SETAROMATICITY ^ flags.SANITIZE_SYMMRINGS))
        for _ in range(runs)]
    rows = [
        (f"to_rdkit() ({runs} runs, Kekulé structure found each run)", f"{statistics.median(sanitized):9.3f} s"),
        ("to_rdkit(sanitize=False): atoms, bonds, conformer", f"{statistics.median(raw):9.3f} s"),
        ("RDKit's sanitizing without its ring search", f"{statistics.median(sanitize):9.3f} s"),
    ]
    if symmetrized:
        block = rdBase.BlockLogs()
        rows.append(("RDKit's GetSymmSSSR (once)", f"{timed(lambda: Chem.GetSymmSSSR(Chem.Mol(mol))):9.3f} s"))
        del block
    print(f"{product.name}, {label(values)}: {product.atoms} atoms, {product.bond_count} bonds")
    width = max(len(name) for name, _ in rows)
    for name, value in rows:
        print(f"  {name:<{width}}  {value}")
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=5, help="runs of each (default 5)")
    parser.add_argument("--symmetrized", action="store_true",
                        help="also time RDKit's own ring search once on each torus (minutes)")
    args = parser.parse_args()
    print(f"quarnel {quarnel.__version__}, RDKit {rdBase.rdkitVersion}\n")
    for values in TORI:
        bench(values, args.runs, args.symmetrized)


if __name__ == "__main__":
    main()
