"""Ranges and lists of sizes against quarnel-batch's sweep of the same values: plan() against --plan,
build() against the files it lists, the products' reports against --report -, indices() against --indices;
every pair, c outer and n inner. Then the numbers Python code passes (NumPy's, Fraction, Decimal) and the
types a keyword does not take."""

import warnings
from decimal import Decimal
from fractions import Fraction

import numpy as np
import pytest

import quarnel
from conftest import build, words
from test_indices import LINE, hosoya_coefficients


SWEEPS = [
    pytest.param(dict(c="4..8:4", n=20, torus="H,V", tiling="C6"), id="c-range"),
    pytest.param(dict(c=[8, 12], n=[20, 30], torus="H", tiling="C6,C8"), id="lists"),
    pytest.param(dict(c=range(4, 13, 4), n="6..10:2", torus="V", tiling="all", tube=True), id="range-object"),
    pytest.param(dict(c=8, n="20,21", torus="all", tiling="C6"), id="n-list-odd"),
    pytest.param(dict(c=(16, 20), n="20..24:4", torus="H", tiling="C7", c_div_4=3), id="bands-every-size"),
    pytest.param(dict(c="4..8", n=6, torus="H", twist="HV", twisted_faces=2), id="every-value"),
]


def cli_plan_lines(batch, values):
    done = batch.call(*words(**values), "--plan")
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


def plan_lines(plan):
    return [p.name if p.written else f"skip {p.name}: {p.skipped}" for p in plan]


@pytest.mark.parametrize("values", SWEEPS)
def test_plan_of_a_sweep_is_the_batch_plan(batch, values):
    assert plan_lines(quarnel.plan(**values)) == cli_plan_lines(batch, values)


@pytest.mark.parametrize("values", SWEEPS)
def test_build_of_a_sweep_gives_every_pair_in_order(batch, values):
    products, said = build(**values)
    listed, batch_said = batch.run(**values)
    assert [p.name for p in products] == listed
    assert said == batch_said
    # Each product is that of its own pair, as the batch of that pair alone builds it.
    alone = []
    for c, n in sweep_pairs(values):
        one, _ = build(**{**values, "c": c, "n": n})
        alone += [(p.name, p.c, p.n, p.atoms, p.bond_count) for p in one]
    assert [(p.name, p.c, p.n, p.atoms, p.bond_count) for p in products] == alone


def sweep_pairs(values):
    """The (c, n) of every pair of the sweep in its order, as the lines of its indices name them (held
    against the command line's by test_indices_of_a_sweep_are_the_batch_lines)."""
    return [(line.c, line.n) for line in quarnel.indices(values["c"], values["n"], torus="H", tiling="C6")]


@pytest.mark.parametrize("values", SWEEPS[:3])
def test_reports_over_a_sweep_are_the_batch_report(batch, values):
    products, _ = build(**values)
    done = batch.call(*words(**values), "--format", "none", "--report", "-")
    assert done.returncode == 0, done.stderr
    rows = [quarnel.report_row(line) for line in done.stdout.splitlines()]
    assert [p.report() for p in products] == rows


def cli_indices(batch, values):
    # The results lines of a run that writes no file.
    done = batch.call(*words(**values), "--indices", "--quiet", "--format", "none")
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    found = []
    for title, wiener in zip(lines[::2], lines[1::2]):
        torus_name, c_text, n_text, tiling_name, text = LINE.fullmatch(title).groups()
        defined = text != "Not defined"
        found.append((torus_name, tiling_name, int(c_text), int(n_text),
                      int(wiener[len("Wiener = "):]) if defined else None,
                      hosoya_coefficients(text) if defined else None))
    return found


@pytest.mark.parametrize(
    "c, n", [("4..12:4", "6..10:2"), ([8, 12], 20), (range(6, 9), (6, 7)), ("$8,10", "20"), ("300", "300,1")]
)
def test_indices_of_a_sweep_are_the_batch_lines(batch, c, n):
    values = dict(c=c, n=n, torus="H,V", tiling="C6,C8")
    lines = quarnel.indices(c, n)
    assert [(l.torus, l.tiling, l.c, l.n, l.wiener, l.hosoya) for l in lines] == cli_indices(batch, values)


def test_a_pair_beyond_the_limits_is_left_out_with_the_batch_message(batch):
    values = dict(c=[100, 300], n=300, torus="H")
    skip = "c = 300, n = 300: Lattice too large: (c+1)*(n+1) must not exceed 65535 !"
    lines = cli_plan_lines(batch, values)
    assert lines == ["H1003001.hin", "skip " + skip]
    with pytest.warns(quarnel.QuarnelWarning) as caught:
        plan = quarnel.plan(**values)
    assert plan.written == lines[:1]
    assert [str(w.message) for w in caught] == [skip]
    products, said = build(**values)
    assert [p.name for p in products] == lines[:1]
    assert said == [skip]
    # One batch of those sizes is refused, as the command line refuses it.
    with pytest.raises(ValueError, match=r"^Lattice too large: \(c\+1\)\*\(n\+1\) must not exceed 65535 !$"):
        quarnel.build(c=300, n=300, torus="H")


def test_too_many_pairs_are_refused_naming_both_keywords(batch):
    done = batch.call("-c", "1..1001", "-n", "1..1001")
    assert done.returncode == 2
    assert done.stderr == "quarnel-batch: -c 1..1001 -n 1..1001: A sweep may run at most 1000000 size pairs !\n"
    with pytest.raises(ValueError) as caught:
        quarnel.plan(c="1..1001", n=range(1, 1002))
    assert str(caught.value) == (
        "c=1..1001, n=" + ",".join(map(str, range(1, 1002))) + ": A sweep may run at most 1000000 size pairs !"
    )


def test_the_keywords_are_those_of_the_core_options():
    """Every keyword the package converts is one of the core's options; every option with a keyword but
    --relax (which Product.relax gives) is converted."""
    assert set(quarnel._KEYWORDS) == set(quarnel._quarnel._option_keywords()) - {"relax"}


# ---- the numbers Python code passes ---------------------------------------------------------------------

BASE = dict(torus="H,V", tiling="C6", twist="HV", twisted_faces=2)

SAME_AS = [
    # (keyword, value, the value it stands for)
    *[("c", value, 8) for value in (np.int64(8), np.uint16(8), np.int8(8), 8.0, np.float32(8), Fraction(8),
                                    Decimal("8"), Decimal("8.000"))],
    *[("n", value, 20) for value in (np.uint64(20), np.float64(20.0), Fraction(40, 2))],
    *[("torus_radius", value, "2.5") for value in (2.5, np.float32(2.5), Fraction(5, 2), Decimal("2.5"))],
    *[("tube_radius", value, "0.75") for value in (np.float16(0.75), Fraction(3, 4), Decimal("0.75"))],
    ("torus_radius", np.int32(4), "4"),
    ("layers", np.int16(2), 2),
    ("layers", np.float64(2.0), 2),
    ("twisted_faces", np.uint8(3), 3),
    ("bond_length", np.float32(1.5), 1.5),
    ("bond_length", Decimal("1.42"), 1.42),
    ("bond_length", Fraction(71, 50), 1.42),
    ("c", [np.int64(8), Fraction(12)], "8,12"),
    ("n", range(np.int64(20), 23, np.uint8(2)), [20, 22]),
]


def described(product):
    return (product.name, product.c, product.n, product.atoms, product.torus_radius, product.tube_radius,
            product.positions.tolist())


@pytest.mark.parametrize("keyword, value, same", SAME_AS, ids=lambda x: repr(x))
def test_numbers_of_every_type_are_taken_as_their_value(keyword, value, same):
    values = dict(BASE, c=8, n=20)
    got, _ = build(**{**values, keyword: value})
    expected, _ = build(**{**values, keyword: same})
    assert [described(p) for p in got] == [described(p) for p in expected]
    if keyword != "bond_length":  # the plan has no bond length
        assert plan_lines(quarnel.plan(**{**values, keyword: value})) == plan_lines(
            quarnel.plan(**{**values, keyword: same}))


def test_a_numpy_whole_number_of_processes_is_read_as_its_value(batch):
    product = quarnel.build(c=8, n=20, torus="H", tiling="C6")[1]
    done = batch.call("--relax", "--relax-procs", "0")
    assert done.returncode == 2
    expected = done.stderr.splitlines()[0].replace("quarnel-batch: --relax-procs ", "processes=")
    for processes in (np.int64(0), np.uint8(0), 0):
        with pytest.raises(ValueError) as caught:
            product.relax(processes=processes)
        assert str(caught.value) == expected
    with pytest.raises(ValueError) as caught:
        product.relax(potential="lj", processes=np.int64(2))
    assert str(caught.value) == 'potential="lj": The potential must be rebo, airebo or tersoff !'


WRONG_TYPES = [
    (quarnel.build, (b"8", 12), {}, "c must be a number, a text or a list of them, not bytes"),
    (quarnel.build, (), dict(c=8, n=bytearray(b"12")),
     "n must be a number, a text or a list of them, not bytearray"),
    (quarnel.build, (), dict(c=True, n=12), "c must be a number, a text or a list of them, not bool"),
    (quarnel.plan, (), dict(c=[8, False], n=12), "c must be a number or a text, not False"),
    (quarnel.plan, (), dict(c=8, n=12, layers=True), "layers must be a number or a text, not True"),
    (quarnel.plan, (), dict(c=8, n=12, layers=[1, 2]), "layers must be a number or a text, not list"),
    (quarnel.plan, (), dict(c=8, n=12, torus_radius=np.bool_(True)),
     f"torus_radius must be a number or a text, not {type(np.bool_(True)).__name__}"),
    (quarnel.plan, (), dict(c=8, n=12, torus_radius=1j), "torus_radius must be a number or a text, not complex"),
    (quarnel.plan, (), dict(c=8, n=12, torus=b"H"), "torus must be a text or a list of texts, not bytes"),
    (quarnel.plan, (), dict(c=8, n=12, torus=["H", 5]), "torus must be a text, not int"),
    (quarnel.plan, (), dict(c=8, n=12, tiling=6), "tiling must be a text or a list of texts, not int"),
    (quarnel.plan, (), dict(c=8, n=12, tube="no"), "tube must be True or False, not 'no'"),
    (quarnel.plan, (), dict(c=8, n=12, tube=1), "tube must be True or False, not 1"),
    (quarnel.build, (), dict(c=8, n=12, kekule="no"), "kekule must be True or False, not 'no'"),
    (quarnel.build, (), dict(c=8, n=12, geometry=1), "geometry must be a text, not int"),
    (quarnel.indices, (b"8", 12), {}, "c must be a number, a text or a list of them, not bytes"),
    (quarnel.indices, (8, 12), dict(torus=b"H"), "torus must be a text or a list of texts, not bytes"),
]


@pytest.mark.parametrize(
    "call, args, values, message", WRONG_TYPES, ids=lambda x: x.__name__ if callable(x) else repr(x)[:40]
)
def test_a_type_a_keyword_does_not_take_is_a_type_error(call, args, values, message):
    with pytest.raises(TypeError) as caught:
        call(*args, **values)
    assert str(caught.value) == message


@pytest.mark.parametrize("processes", [True, 2.0, "2", np.float64(2)])
def test_relax_takes_a_whole_number_of_processes(processes):
    product = quarnel.build(c=8, n=20, torus="H")[0]
    with pytest.raises(TypeError) as caught:
        product.relax(processes=processes)
    assert str(caught.value) == f"processes must be a whole number, not {processes!r}"


WRONG_VALUES = [
    # A number of another type fails as its value does, with the command line's message for that text.
    ("c", np.float64(1.5), "-c", "1.5"),
    ("n", Fraction(5, 2), "-n", "2.5"),
    ("layers", np.int64(3), "--layers", "3"),
    ("layers", Decimal("3"), "--layers", "3"),
    ("bond_length", np.float32(0), "--bond-length", "0"),
    ("bond_length", Decimal("NaN"), "--bond-length", "nan"),
    ("torus_radius", Decimal("Infinity"), "--torus-radius", "inf"),
    ("c", [8, 1.5], "-c", "8,1.5"),
    ("c", "4..", "-c", "4.."),
    ("n", "8..4", "-n", "8..4"),
    ("c", [], "-c", ""),
]


@pytest.mark.parametrize("keyword, value, name, text", WRONG_VALUES, ids=lambda x: repr(x))
def test_a_wrong_value_of_any_type_gets_the_batch_message(batch, keyword, value, name, text):
    done = batch.call("-c", "8", "-n", "20", "--torus", "H", name, text)
    assert done.returncode == 2
    message = done.stderr.splitlines()[0]
    assert message.startswith(f"quarnel-batch: {name} ")
    expected = keyword + "=" + message[len(f"quarnel-batch: {name} "):]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(ValueError) as caught:
            quarnel.build(**{"c": 8, "n": 20, "torus": "H", keyword: value})
    assert str(caught.value) == expected
