#!/usr/bin/python3
"""What RDKit and Open Babel read from SD and MOL2 files written by Quarnel, one line per reader and file.

  rdkit FILE atoms bonds single double aromatic hydrogens rings largest   (SD and MOL2)
  openbabel FILE atoms bonds single double                                (SD and MOL2)

RDKit's counts, hydrogens and rings are those of the sanitized molecule; its bond orders, those of the file
as read, before sanitizing finds aromatic rings. "largest" is the largest coordinate magnitude read. A file a reader refuses gives "READER FILE refused". A
reader that is not installed gives one line "missing READER" and is not asked.
"""
import sys

files = sys.argv[1:]

try:
    from rdkit import Chem, RDLogger

    RDLogger.DisableLog("rdApp.*")
except ImportError:
    Chem = None
    print("missing rdkit")

try:
    from openbabel import openbabel as ob

    ob.obErrorLog.SetOutputLevel(0)
except ImportError:
    ob = None
    print("missing openbabel")

for path in files:
    if Chem is not None:
        read = Chem.MolFromMolFile if path.endswith(".sdf") else Chem.MolFromMol2File
        mol = read(path, sanitize=True, removeHs=False)
        as_written = read(path, sanitize=False, removeHs=False)
        if mol is None or as_written is None:
            print("rdkit", path, "refused")
        else:
            kinds = [b.GetBondType() for b in as_written.GetBonds()]
            largest = max((abs(c) for p in mol.GetConformer().GetPositions() for c in p), default=0.0)
            print("rdkit", path, mol.GetNumAtoms(), mol.GetNumBonds(),
                  kinds.count(Chem.BondType.SINGLE), kinds.count(Chem.BondType.DOUBLE),
                  kinds.count(Chem.BondType.AROMATIC), sum(a.GetTotalNumHs() for a in mol.GetAtoms()),
                  mol.GetRingInfo().NumRings(), "%.6g" % largest)
    if ob is not None:
        conversion = ob.OBConversion()
        mol = ob.OBMol()
        if not conversion.SetInFormat(path.rsplit(".", 1)[1]) or not conversion.ReadFile(mol, path):
            print("openbabel", path, "refused")
        else:
            orders = [mol.GetBondById(k).GetBondOrder() for k in range(mol.NumBonds())]
            print("openbabel", path, mol.NumAtoms(), mol.NumBonds(), orders.count(1), orders.count(2))
