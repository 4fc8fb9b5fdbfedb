"""The package as users meet it: the examples of its docstrings, and the package installed by
cmake --install, imported from the prefix with nothing of the build folder on the path."""

import doctest
import glob
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

import quarnel

EXAMPLES = [
    test for test in doctest.DocTestFinder().find(quarnel, globs={"quarnel": quarnel}) if test.examples
]


def test_the_examples_are_found():
    assert {"quarnel", "quarnel.plan", "quarnel.build", "quarnel.Product"} <= {test.name for test in EXAMPLES}


@pytest.mark.parametrize("example", EXAMPLES, ids=lambda test: test.name)
def test_docstring_examples(example, tmp_path, monkeypatch):
    for package in ("ase", "rdkit", "networkx"):
        if f".to_{package}" in example.name:
            pytest.importorskip(package)
    monkeypatch.chdir(tmp_path)  # the write example writes its file here
    said = []
    runner = doctest.DocTestRunner()
    runner.run(example, out=said.append)
    assert runner.failures == 0, "".join(said)


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    """The build installed into a prefix of its own."""
    build, cmake = os.environ.get("QUARNEL_BUILD_DIR"), os.environ.get("QUARNEL_CMAKE", "cmake")
    if not build:
        pytest.skip("QUARNEL_BUILD_DIR does not name the build folder (CTest sets it)")
    prefix = tmp_path_factory.mktemp("prefix")
    done = subprocess.run(
        [cmake, "--install", build, "--prefix", str(prefix)], capture_output=True, text=True, timeout=300
    )
    assert done.returncode == 0, done.stdout + done.stderr
    return prefix


# Run from the prefix's parent folder: a product built, written and reported by the installed package.
INSTALLED = """
import sys
import quarnel
print(quarnel.__file__)
p = quarnel.build(c=8, n=20, torus="H", tiling="C6")[1]
p.write("installed.hin")
print(p.name, p.atoms, p.bond_count, p.report()["wiener"])
"""


def test_the_installed_package_imports_from_its_prefix(prefix, tmp_path):
    folders = glob.glob(str(prefix / "lib" / "python3*" / "dist-packages"))
    assert len(folders) == 1, sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*"))
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = folders[0]
    done = subprocess.run(
        [sys.executable, "-c", INSTALLED], cwd=elsewhere, env=env, capture_output=True, text=True, timeout=120
    )
    assert done.returncode == 0, done.stderr
    where, product = done.stdout.splitlines()
    assert Path(where).resolve().is_relative_to(Path(folders[0]).resolve())

    # The installed quarnel-batch writes the same file and reports the same Wiener number.
    batch = subprocess.run(
        [str(prefix / "bin" / "quarnel-batch"), "-c", "8", "-n", "20", "--torus", "H", "--tiling", "C6",
         "--report", "-", "--quiet"],
        cwd=tmp_path, capture_output=True, text=True, timeout=120,
    )
    assert batch.returncode == 0, batch.stderr
    rows = [json.loads(line) for line in batch.stdout.splitlines()]
    assert product == f"{rows[1]['name']} {rows[1]['atoms']} {rows[1]['bonds']} {rows[1]['wiener']}"
    assert (elsewhere / "installed.hin").read_bytes() == (tmp_path / rows[1]["name"]).read_bytes()
