#!/usr/bin/python3
"""Writes whole batches of quarnel-batch in every format and reads every file back with RDKit, Open Babel and
ASE, each in the formats it reads; prints what went wrong, one line a file, then the read times per reader
and format.

  read_batch.py QUARNEL_BATCH [--size C N] [--keep DIR] [--no-limits]

Without --size it writes the whole batch (every torus, tiling and twist, the tubes, two twisted faces) at
c = 4, n = 6 and at c = 8, n = 20, and the hexagonal H torus at c = 32, n = 32 (1,024 atoms, past what the
V2000 table of an SD file holds). --size C N writes the whole batch at that size instead; --keep DIR writes
the files into DIR and leaves them there.

Each product's HIN file is the reference: its atoms, their positions, its distinct bonds, and whether its
bonds are aromatic. Every file read must hold the same atoms, all carbon, in the same order at the same
positions (to the decimals the format holds) and, where the reader gives bonds, the same bonds. The orders
read from MOL2, CML and SD files must be those of the default: single bonds for the untiled lattices, and
for the aromatic ones alternating single and double bonds, every atom in exactly one double bond (aromatic
where the batch warned that the lattice has none). RDKit must sanitize every MOL2 and SD file whose orders
give no carbon more than four bonds' worth of valence; the others, and its refusals, are listed.

What each reader is asked, and why not more:
  RDKit       xyz, pdb (bonds from CONECT only: proximityBonding=False), mol2, sdf. It reads no CML.
  Open Babel  hin, xyz, pdb (bonds from CONECT only), mol2, cml, sdf. It reads no LAMMPS data. Its SD reader
              searches the torus's rings and aromaticity for a long time (half a second at 160 atoms, a minute
              at 1,680), so it is given only SD files below 100 atoms unless --no-limits.
  ASE         xyz, pdb, lmpdat (read with Z_of_type={1: 6}: ASE 3.22 takes the atom type for the atomic
              number), and sdf files in the V2000 table below 100 bonds: it reads no V3000 table (it finds 0
              atoms in it) and splits the counts line at blanks, which the V2000 columns of 100 bonds or more
              do not have.

Exit status 0 when every check passed, 1 when one failed, 77 when none of the three readers is installed.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
from collections import defaultdict

FORMATS = ["hin", "xyz", "pdb", "mol2", "cml", "sdf", "lmpdat"]
WHOLE_BATCH = ["--torus", "all", "--tiling", "all", "--twist", "all", "--tube", "--twisted-faces", "2"]
DEFAULT_RUNS = [
    ("4", "6", WHOLE_BATCH),
    ("8", "20", WHOLE_BATCH),
    ("32", "32", ["--torus", "H", "--tiling", "C6"]),
]
# The largest difference from the HIN file's six decimals that a format's own rounding allows.
TOLERANCE = {"pdb": 5.01e-4, "sdf-V2000": 5.01e-5}
DEFAULT_TOLERANCE = 1.01e-6
SMALL_SD_ATOMS = 100  # Open Babel's SD reader, without --no-limits
ASE_SD_BONDS = 100

try:
    from rdkit import Chem, RDLogger

    RDLogger.DisableLog("rdApp.*")
except ImportError:
    Chem = None
try:
    from openbabel import openbabel as ob

    ob.obErrorLog.SetOutputLevel(0)
except ImportError:
    ob = None
try:
    import ase.io
except ImportError:
    ase = None


class Reference:
    """A product as its HIN file has it: the atoms' positions, the distinct bonds (0-based, lower first),
    each atom's number of distinct neighbours, and whether its bonds are aromatic."""

    def __init__(self, path):
        self.positions = []
        self.bonds = set()
        self.aromatic = False
        self.degree = []
        with open(path, encoding="ascii") as f:
            lines = f.readlines()
        for line in lines:
            words = line.split()
            if not words or words[0] != "atom":
                continue
            number = int(words[1])
            self.positions.append(tuple(float(w) for w in words[7:10]))
            neighbours = set()
            for k in range(int(words[10])):
                other, letter = int(words[11 + 2 * k]), words[12 + 2 * k]
                self.aromatic |= letter == "a"
                if other != number:
                    neighbours.add(other - 1)
                    self.bonds.add((min(number, other) - 1, max(number, other) - 1))
            self.degree.append(len(neighbours))


class Check:
    def __init__(self):
        self.failures = []
        self.times = defaultdict(list)  # (reader, format) -> [(seconds, file)]
        self.not_sanitized = []
        self.not_asked = defaultdict(int)  # (reader, format, reason) -> files

    def fail(self, reader, path, what):
        self.failures.append("FAIL %s %s: %s" % (reader, os.path.basename(path), what))

    def timed(self, reader, fmt, path, read):
        start = time.perf_counter()
        try:
            result = read()
        except Exception as e:  # a reader's refusal, whatever it raises
            result = e
        self.times[(reader, fmt)].append((time.perf_counter() - start, os.path.basename(path)))
        return result


def tolerance(fmt, path):
    if fmt == "sdf" and sd_table(path) == "V2000":
        return TOLERANCE["sdf-V2000"]
    return TOLERANCE.get(fmt, DEFAULT_TOLERANCE)


def sd_table(path):
    with open(path, encoding="ascii") as f:
        for _ in range(3):
            f.readline()
        return f.readline().rstrip("\n")[-5:]


def compare_atoms(check, reader, path, ref, numbers, positions, fmt):
    if len(numbers) != len(ref.positions):
        check.fail(reader, path, "%d atoms, the product has %d" % (len(numbers), len(ref.positions)))
        return
    if any(z != 6 for z in numbers):
        check.fail(reader, path, "atomic numbers %s, not all carbon" % sorted(set(numbers)))
    limit = tolerance(fmt, path)
    worst = max((abs(a - b) for p, q in zip(positions, ref.positions) for a, b in zip(p, q)), default=0.0)
    if worst > limit:
        check.fail(reader, path, "a coordinate %.3g away from the HIN file's (allowed %.3g)" % (worst, limit))


def compare_bonds(check, reader, path, ref, bonds):
    if set(bonds) != ref.bonds or len(bonds) != len(ref.bonds):
        check.fail(reader, path, "%d bonds read, %d of them the product's; it has %d"
                   % (len(bonds), len(set(bonds) & ref.bonds), len(ref.bonds)))


def expected_orders(ref, no_kekule):
    """'single', 'kekule' or 'aromatic': what the MOL2, CML and SD files must hold by default."""
    if not ref.aromatic:
        return "single"
    return "aromatic" if no_kekule else "kekule"


def compare_orders(check, reader, path, ref, orders, want):
    """orders: {(a, b): 1, 2 or 'ar'}."""
    kinds = set(orders.values())
    if want == "single":
        ok = kinds <= {1}
    elif want == "aromatic":
        ok = kinds <= {"ar"}
    else:
        at = [0] * len(ref.positions)
        for (a, b), order in orders.items():
            if order == 2:
                at[a] += 1
                at[b] += 1
        ok = kinds <= {1, 2} and all(d == 1 for d in at)
    if not ok:
        counts = {k: list(orders.values()).count(k) for k in sorted(kinds, key=str)}
        check.fail(reader, path, "bond orders %s, expected %s" % (counts, want))


def read_rdkit(check, fmt, path, ref, want):
    def parse():
        if fmt == "mol2":
            return Chem.MolFromMol2File(path, sanitize=False, removeHs=False)
        if fmt == "sdf":
            return Chem.MolFromMolFile(path, sanitize=False, removeHs=False)
        if fmt == "pdb":
            return Chem.MolFromPDBFile(path, sanitize=False, removeHs=False, proximityBonding=False)
        return Chem.MolFromXYZFile(path)

    def parse_and_sanitize():
        mol = parse()
        if mol is None:
            return None
        sanitized = Chem.Mol(mol)
        try:
            Chem.SanitizeMol(sanitized)
        except Exception as e:  # its first sentence: the rest lists every atom
            return mol, str(e).split(".")[0]
        return mol, None

    result = check.timed("rdkit", fmt, path, parse_and_sanitize)
    if not isinstance(result, tuple):
        check.fail("rdkit", path, "refused" if result is None else str(result))
        return
    mol, refusal = result
    conformer = mol.GetConformer()
    compare_atoms(check, "rdkit", path, ref, [a.GetAtomicNum() for a in mol.GetAtoms()],
                  [tuple(conformer.GetAtomPosition(k)) for k in range(mol.GetNumAtoms())], fmt)
    if fmt == "xyz":
        return
    bonds = [tuple(sorted((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))) for b in mol.GetBonds()]
    compare_bonds(check, "rdkit", path, ref, bonds)
    if fmt == "pdb":
        return
    code = {Chem.BondType.SINGLE: 1, Chem.BondType.DOUBLE: 2, Chem.BondType.AROMATIC: "ar"}
    orders = {pair: code.get(b.GetBondType(), str(b.GetBondType())) for pair, b in zip(bonds, mol.GetBonds())}
    compare_orders(check, "rdkit", path, ref, orders, want)
    if refusal is not None:
        check.not_sanitized.append("%s (%s)" % (os.path.basename(path), refusal))
        valence = [ref.degree[v] for v in range(len(ref.positions))]
        for (a, b), order in orders.items():
            if order == 2:
                valence[a] += 1
                valence[b] += 1
        if want != "aromatic" and max(valence, default=0) <= 4:
            check.fail("rdkit", path, "not sanitized: " + refusal)


def read_openbabel(check, fmt, path, ref, want):
    def parse():
        conversion = ob.OBConversion()
        if not conversion.SetInFormat(fmt):
            return None
        if fmt in ("xyz", "pdb"):  # the bonds of the file, none found by distance
            conversion.AddOption("b", ob.OBConversion.INOPTIONS)
        mol = ob.OBMol()
        if not conversion.ReadFile(mol, path):
            return None
        bonds = {}
        for k in range(mol.NumBonds()):
            bond = mol.GetBondById(k)
            pair = tuple(sorted((bond.GetBeginAtomIdx() - 1, bond.GetEndAtomIdx() - 1)))
            bonds[pair] = bond.GetBondOrder()
        atoms = [mol.GetAtom(k + 1) for k in range(mol.NumAtoms())]
        return [a.GetAtomicNum() for a in atoms], [(a.GetX(), a.GetY(), a.GetZ()) for a in atoms], bonds

    result = check.timed("openbabel", fmt, path, parse)
    if not isinstance(result, tuple):
        check.fail("openbabel", path, "refused" if result is None else str(result))
        return
    numbers, positions, bonds = result
    compare_atoms(check, "openbabel", path, ref, numbers, positions, fmt)
    if fmt == "xyz":
        return
    compare_bonds(check, "openbabel", path, ref, list(bonds))
    if fmt in ("mol2", "cml", "sdf"):
        # Open Babel keeps orders 1 and 2 as they are; an aromatic bond it makes order 5 or kekulizes.
        orders = {pair: "ar" if order == 5 else order for pair, order in bonds.items()}
        compare_orders(check, "openbabel", path, ref, orders, want)


def read_ase(check, fmt, path, ref):
    def parse():
        if fmt == "lmpdat":
            with open(path, encoding="ascii") as f:
                style = "bond" if "Atoms # bond\n" in f.read() else "full"
            return ase.io.read(path, format="lammps-data", Z_of_type={1: 6}, style=style)
        return ase.io.read(path, format={"xyz": "xyz", "pdb": "proteindatabank", "sdf": "sdf"}[fmt])

    result = check.timed("ase", fmt, path, parse)
    if isinstance(result, Exception):
        check.fail("ase", path, "%s: %s" % (type(result).__name__, result))
        return
    compare_atoms(check, "ase", path, ref, list(result.get_atomic_numbers()),
                  [tuple(p) for p in result.get_positions()], fmt)


def check_sd_table(check, path, ref):
    fits = len(ref.positions) <= 999 and len(ref.bonds) <= 999
    table = sd_table(path)
    if table != ("V2000" if fits else "V3000"):
        check.fail("sdf", path, "a %s table for %d atoms and %d bonds"
                   % (table, len(ref.positions), len(ref.bonds)))


def run_batch(check, batch, folder, c, n, selection, limits):
    command = [batch, "-c", c, "-n", n, *selection, "--format", ",".join(FORMATS), "--dir", folder]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        check.failures.append("FAIL quarnel-batch -c %s -n %s: status %d %s"
                              % (c, n, run.returncode, run.stderr))
        return
    no_kekule = set(re.findall(r"warning: (\S+)\.\w+ has no Kekul", run.stderr))
    # A product the batch writes for two toruses (the tubes, the twisted square lattices) is listed twice.
    for hin in dict.fromkeys(line for line in run.stdout.splitlines() if line.endswith(".hin")):
        base = hin[:-4]
        ref = Reference(hin)
        want = expected_orders(ref, os.path.basename(base) in no_kekule)
        for fmt in FORMATS:
            path = base + "." + fmt
            if fmt == "sdf":
                check_sd_table(check, path, ref)
            if Chem is not None and fmt in ("xyz", "pdb", "mol2", "sdf"):
                read_rdkit(check, fmt, path, ref, want)
            if ob is not None and fmt in ("hin", "xyz", "pdb", "mol2", "cml", "sdf"):
                if fmt == "sdf" and limits and len(ref.positions) >= SMALL_SD_ATOMS:
                    check.not_asked[("openbabel", fmt, "%d atoms or more" % SMALL_SD_ATOMS)] += 1
                else:
                    read_openbabel(check, fmt, path, ref, want)
            if ase is not None and fmt in ("xyz", "pdb", "sdf", "lmpdat"):
                if fmt == "sdf" and (sd_table(path) != "V2000" or len(ref.bonds) >= ASE_SD_BONDS):
                    check.not_asked[("ase", fmt, "V3000, or %d bonds or more" % ASE_SD_BONDS)] += 1
                else:
                    read_ase(check, fmt, path, ref)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("batch")
    parser.add_argument("--size", nargs=2, metavar=("C", "N"))
    parser.add_argument("--keep", metavar="DIR")
    parser.add_argument("--no-limits", action="store_true")
    args = parser.parse_args()
    missing = [name for name, module in (("rdkit", Chem), ("openbabel", ob), ("ase", ase)) if module is None]
    for name in missing:
        print("missing", name)
    if len(missing) == 3:
        return 77
    runs = [(args.size[0], args.size[1], WHOLE_BATCH)] if args.size else DEFAULT_RUNS
    check = Check()
    with tempfile.TemporaryDirectory() as scratch:
        for c, n, selection in runs:
            folder = os.path.join(args.keep or scratch, "c%sn%s" % (c, n))
            os.makedirs(folder, exist_ok=True)
            run_batch(check, os.path.abspath(args.batch), folder, c, n, selection, not args.no_limits)
    for line in check.failures:
        print(line)
    row = "%-10s %-7s %6s %9s %9s  %s"
    print(row % ("reader", "format", "files", "total s", "slowest s", "slowest file"))
    for (reader, fmt), times in sorted(check.times.items()):
        slowest = max(times)
        total = sum(t for t, _ in times)
        print(row % (reader, fmt, len(times), "%.3f" % total, "%.3f" % slowest[0], slowest[1]))
    for (reader, fmt, why), files in sorted(check.not_asked.items()):
        print("not asked: %s %s, %d files (%s)" % (reader, fmt, files, why))
    for line in check.not_sanitized:
        print("rdkit did not sanitize", line)
    print("%d failures" % len(check.failures))
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
