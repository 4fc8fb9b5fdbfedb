#!/usr/bin/python3
"""A hexagonal (C6) H torus with 1.42 Å bonds as an extended XYZ file, through ASE.

The torus is built in memory, handed to ASE as an Atoms object (carbon atoms, a "layer" array, its name
in the info) and written with ase.io.write; any program that reads extended XYZ takes it from there.

    PYTHONPATH=build/python /usr/bin/python3 examples/torus_to_extxyz.py [H16401c6.extxyz]
"""

import sys

import ase.io

import quarnel

products = quarnel.build(c=16, n=40, torus="H", tiling="C6", bond_length=1.42)
torus = next(p for p in products if p.name.endswith("c6.hin"))  # the untiled H torus comes first
atoms = torus.to_ase()
atoms.info["torus_radius"] = torus.torus_radius  # the radii the atoms lie on, in Å
atoms.info["tube_radius"] = torus.tube_radius

path = sys.argv[1] if len(sys.argv) > 1 else "H16401c6.extxyz"
ase.io.write(path, atoms, format="extxyz")

row = torus.report()
print(f"{path}: {torus.name}, {atoms.get_chemical_formula()}, {row['bonds']} bonds "
      f"(mean {row['bond_mean']:.3f} Å), torus radius {torus.torus_radius:.3f} Å, "
      f"tube radius {torus.tube_radius:.3f} Å, rings {row['rings']}")
