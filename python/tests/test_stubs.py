"""The type stubs against the module: mypy's stubtest finds every name, signature and default of the package
as the stubs give them, and mypy checks a user's script against the stubs without an error in them."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

import quarnel

pytest.importorskip("mypy", reason="the stubs are checked with mypy (Debian: python3-mypy)")

PACKAGE = str(Path(quarnel.__file__).parent.parent)

# A script as a user writes it: every conversion, a path of each kind, the arrays indexed.
SCRIPT = """
import pathlib
import pickle

import quarnel

p = quarnel.build(c=8, n=20, torus="H", tiling="C6", kekule=True)[1]
p.write("x.hin")
p.write(b"x.hin", format="hin")
p.write(pathlib.Path("x.mol2"))
atoms = p.to_ase()
mol = p.to_rdkit(sanitize=False)
graph = p.to_networkx()
first: int = int(p.bonds[0, 0])
copy: quarnel.Product = pickle.loads(pickle.dumps(p))
lines = [line.wiener for line in quarnel.indices(8, 20)]
print(atoms, mol, graph, first, copy, lines, quarnel.plan(c=8, n=20).written)
"""


def mypy(tmp_path, *args):
    # The package on MYPYPATH as well, where mypy reports what is wrong in its stubs as in the user's files.
    env = dict(os.environ, PYTHONPATH=PACKAGE, MYPYPATH=PACKAGE)
    return subprocess.run(
        [sys.executable, "-m", *args], cwd=tmp_path, env=env, capture_output=True, text=True, timeout=600
    )


def test_the_stubs_are_the_module(tmp_path):
    done = mypy(tmp_path, "mypy.stubtest", "quarnel")
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.strip() == "Success: no issues found in 2 modules", done.stdout


def test_a_user_script_type_checks(tmp_path):
    (tmp_path / "script.py").write_text(SCRIPT)
    done = mypy(tmp_path, "mypy", "--no-incremental", "--cache-dir", str(tmp_path / "cache"), "script.py")
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.strip() == "Success: no issues found in 1 source file", done.stdout
