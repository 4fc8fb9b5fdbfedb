"""to_ase, to_rdkit and to_networkx against the batch's files of the same products, and the ImportError
that names the Debian package when one of them is not installed."""

import sys
from collections import Counter

import numpy as np
import pytest

import quarnel
from conftest import WHOLE, Batch, build

DECIMALS = 5e-7 + 1e-12

BATCHES = [
    pytest.param(dict(c=8, n=20, **WHOLE), id="8x20"),
    pytest.param(dict(c=8, n=20, layers=2, **WHOLE), id="8x20-two-layers"),
    pytest.param(dict(c=6, n=10, bond_length=1.42, **WHOLE), id="6x10-scaled"),
    pytest.param(dict(c=2, n=3, **WHOLE), id="2x3-repeated-bonds"),
    pytest.param(dict(c=0, n=4, torus="H", tube=True), id="no-atoms"),
]


@pytest.fixture
def files(batch, tmp_path):
    """The batch's HIN and LAMMPS files of a build, and its HIN files with --bonds kekule."""

    def run(values):
        listed, _ = batch.run("--format", "hin,lmpdat", **values)
        kekule = Batch(batch.program, tmp_path / "kekule")
        kekule.folder.mkdir()
        kekule.run(kekule=True, **values)
        products, _ = build(**values)
        assert [p.name for p in products] == [name for name in listed if name.endswith(".hin")]
        return products, batch, kekule

    return run


@pytest.mark.parametrize("values", BATCHES)
def test_to_ase(files, values):
    pytest.importorskip("ase")
    products, batch, _ = files(values)
    for p in products:
        atoms = p.to_ase()
        assert len(atoms) == p.atoms
        assert set(atoms.get_chemical_symbols()) <= {"C"}
        positions = batch.hin(p.name).positions
        assert atoms.positions.shape == positions.shape
        assert np.abs(atoms.positions - positions).max(initial=0) <= DECIMALS, p.name
        assert atoms.get_array("layer").tolist() == [m - 1 for m in batch.lmpdat(p.name).molecules]
        assert atoms.info["name"] == p.name


@pytest.mark.parametrize("values", BATCHES)
def test_to_rdkit(files, values):
    pytest.importorskip("rdkit")
    from rdkit import Chem

    products, batch, kekule = files(values)
    for p in products:
        hin, kekule_hin = batch.hin(p.name), kekule.hin(p.name)
        valence = np.zeros(p.atoms, dtype=int)
        for (a, b), order in kekule_hin.orders.items():
            valence[[a, b]] += order
        if valence.max(initial=0) > 4:
            # A carbon of five bonds (the untiled lattices of two layers): RDKit's sanitizing refuses it.
            with pytest.raises(Chem.AtomValenceException):
                p.to_rdkit()
            continue
        mol = p.to_rdkit()
        assert mol.GetProp("_Name") == p.name
        assert mol.GetNumAtoms() == p.atoms
        assert {atom.GetAtomicNum() for atom in mol.GetAtoms()} <= {6}
        # The Kekulé structure's single and double bonds, as --bonds kekule writes them.
        orders = {}
        for bond in mol.GetBonds():
            a, b = sorted((bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()))
            orders[a, b] = bond.GetBondType()
        kinds = {quarnel.SINGLE: Chem.BondType.SINGLE, quarnel.DOUBLE: Chem.BondType.DOUBLE}
        assert orders == {bond: kinds[order] for bond, order in kekule_hin.orders.items()}, p.name
        mine = p.bond_orders(kekule=True) if p.aromatic else p.orders
        assert sorted(orders.values()) == sorted(kinds[order] for order in mine.tolist())
        if p.atoms:
            conformer = mol.GetConformer().GetPositions()
            assert np.abs(conformer - hin.positions).max() <= DECIMALS, p.name
        check_rings(p, mol)
        Chem.SanitizeMol(Chem.Mol(mol))
        # Unsanitized, the same atoms, bonds and positions.
        raw = p.to_rdkit(sanitize=False)
        assert [(b.GetBeginAtomIdx(), b.GetEndAtomIdx(), b.GetBondType()) for b in raw.GetBonds()] == [
            (b.GetBeginAtomIdx(), b.GetEndAtomIdx(), b.GetBondType()) for b in mol.GetBonds()
        ]
        if p.atoms:
            assert np.array_equal(raw.GetConformer().GetPositions(), mol.GetConformer().GetPositions())


def check_rings(p, mol):
    """The molecule's rings are the product's faces, and with two layers the squares between them; none are
    set where the faces cannot be traced."""
    report = p.report()
    info = mol.GetRingInfo()
    if report["rings_note"] is not None:
        with pytest.raises(RuntimeError, match="RingInfo not initialized"):
            info.NumRings()
        return
    bonds = [tuple(b) for b in p.bonds.tolist()]
    for atoms, ring_bonds in zip(info.AtomRings(), info.BondRings()):
        assert len(set(atoms)) == len(atoms) == len(ring_bonds), p.name
        around = [tuple(sorted((atoms[k], atoms[(k + 1) % len(atoms)]))) for k in range(len(atoms))]
        assert around == [bonds[k] for k in ring_bonds], p.name
    expected = Counter(report["rings"])
    if p.layers == 2:
        half = p.atoms // 2
        expected[4] += sum(1 for a, b in bonds if b < half)
    assert Counter(len(atoms) for atoms in info.AtomRings()) == expected, p.name


def rotated_c8_sanitizes(name, c, n):
    """What the docstring of to_rdkit says of the rotated tori's C8 tilings."""
    if name.startswith(("R1H", "R2H")):
        return c == 2 or (c % 8 == 0 and n % 4 == 0)
    return n == 2 or (c % 4 == 0 and n % 8 == 0)


@pytest.mark.parametrize(
    "c, n",
    [(4, 6), (6, 10), (8, 20), (12, 16), (16, 12), (8, 16), (16, 40), (24, 8), (10, 24), (20, 32), (2, 6), (6, 2)],
)
def test_which_rotated_c8_tilings_sanitize(c, n):
    pytest.importorskip("rdkit")
    from rdkit import Chem

    products = quarnel.build(c=c, n=n, torus="RH,RV", tiling="C8")
    tilings = [p for p in products if p.name.endswith("c8.hin")]
    assert [p.name[:3] for p in tilings] == ["R1H", "R2H", "R1V", "R2V"]
    for p in tilings:
        if rotated_c8_sanitizes(p.name, c, n):
            assert p.to_rdkit().GetNumAtoms() == p.atoms, p.name
        else:
            with pytest.raises(Chem.AtomValenceException):
                p.to_rdkit()
        assert p.to_rdkit(sanitize=False).GetNumBonds() == p.bond_count


@pytest.mark.parametrize("logs", ["on", "off"])
@pytest.mark.parametrize("sanitize", [True, False])
def test_to_rdkit_is_quiet_and_leaves_the_logs_as_they_were(capfd, logs, sanitize):
    pytest.importorskip("rdkit")
    from rdkit import Chem, RDLogger

    # A carbon of five bonds, whose valence error RDKit would log, and a torus whose ring search would
    # warn of approximate ring finding.
    products = quarnel.build(c=8, n=20, torus="H", layers=2)
    products += quarnel.build(c=40, n=100, torus="H", tiling="C6")
    if logs == "off":
        RDLogger.DisableLog("rdApp.*")
    try:
        capfd.readouterr()
        for p in products:
            try:
                p.to_rdkit(sanitize=sanitize)
            except Chem.AtomValenceException:
                assert sanitize
        assert capfd.readouterr().err == ""
        # The user's choice holds after the call: a SMILES that does not parse is logged, or not.
        assert Chem.MolFromSmiles("C1CC") is None
        said = capfd.readouterr().err
        assert ("SMILES Parse Error" in said) == (logs == "on"), said
    finally:
        RDLogger.EnableLog("rdApp.*")


@pytest.mark.parametrize("values", BATCHES)
def test_to_networkx(files, values):
    pytest.importorskip("networkx")
    products, batch, _ = files(values)
    for p in products:
        graph = p.to_networkx()
        hin, layers = batch.hin(p.name), batch.lmpdat(p.name).molecules
        assert graph.name == p.name
        assert sorted(graph.nodes) == list(range(p.atoms))
        orders = {(min(a, b), max(a, b)): order for a, b, order in graph.edges(data="order")}
        assert orders == hin.orders, p.name
        assert graph.number_of_edges() == len(hin.bonds)
        for k, data in graph.nodes(data=True):
            assert np.abs(np.array(data["position"]) - hin.positions[k]).max() <= DECIMALS, (p.name, k)
            assert data["layer"] == layers[k] - 1


@pytest.mark.parametrize(
    "blocked, convert, package",
    [
        ("ase", "to_ase", "python3-ase"),
        ("rdkit", "to_rdkit", "python3-rdkit"),
        ("networkx", "to_networkx", "python3-networkx"),
    ],
)
def test_a_missing_package_is_named(monkeypatch, blocked, convert, package):
    product = quarnel.build(c=4, n=6, torus="H", tiling="C6")[1]
    monkeypatch.setitem(sys.modules, blocked, None)
    with pytest.raises(ImportError, match=package):
        getattr(product, convert)()
