"""indices() against the lines of quarnel-batch --indices: the Wiener number and the Hosoya polynomial of
every ticked torus and tiling, "Not defined" where no formula answers."""

import re

import pytest

import quarnel

LINE = re.compile(r"T([HV])(-?\d+),(-?\d+)(C[68]): (.*)")


def hosoya_coefficients(text):
    """The coefficients of "1 + 3x^1 + ... + x^14" from x^0 up; a coefficient of 1 may be left out."""
    first, *terms = text.split(" + ")
    coefficients = [int(first)]
    for power, term in enumerate(terms, start=1):
        coefficient, exponent = term.split("x^")
        assert int(exponent) == power, text
        coefficients.append(int(coefficient) if coefficient else 1)
    return coefficients


def batch_indices(batch, c, n, torus, tiling):
    """The (torus, tiling, c, n, wiener, coefficients) of the batch's lines; None for "Not defined"."""
    done = batch.call(
        "-c", str(c), "-n", str(n), "--torus", torus, "--tiling", tiling, "--indices", "--quiet"
    )
    lines = done.stdout.splitlines()
    assert len(lines) % 2 == 0 and lines, done.stderr
    found = []
    for title, wiener in zip(lines[::2], lines[1::2]):
        torus_name, c_text, n_text, tiling_name, text = LINE.fullmatch(title).groups()
        assert wiener.startswith("Wiener = ")
        wiener = int(wiener[len("Wiener = ") :])
        if text == "Not defined":
            assert wiener == -1
            found.append((torus_name, tiling_name, int(c_text), int(n_text), None, None))
        else:
            coefficients = hosoya_coefficients(text)
            found.append((torus_name, tiling_name, int(c_text), int(n_text), wiener, coefficients))
    return found


SIZES = [
    (8, 20), (20, 8), (6, 6), (7, 7), (10, 10), (4, 6), (5, 6), (6, 5), (3, 3), (2, 2), (1, 1), (0, 0),
    (7, 21), (12, 30), (31, 64), (160, 200),
    # Past the lattice limits (the batch refuses the lattices but answers), and past 16 bits.
    (300, 300), (1000, 2000), (65535, 2), (65544, 20), (-1, 4),
]


@pytest.mark.parametrize("c, n", SIZES)
def test_indices_are_the_batch_lines(batch, c, n):
    expected = batch_indices(batch, c, n, "H,V", "C6,C8")
    lines = quarnel.indices(c, n)
    assert [(l.torus, l.tiling, l.c, l.n, l.wiener, l.hosoya) for l in lines] == expected


@pytest.mark.parametrize("torus, tiling", [("H", "C6"), ("V", "C8"), ("V", "C6,C8"), ("H,V", "C8")])
def test_indices_of_some_tori_and_tilings(batch, torus, tiling):
    expected = batch_indices(batch, 8, 20, torus, tiling)
    lines = quarnel.indices(8, 20, torus=torus, tiling=tiling)
    assert [(l.torus, l.tiling, l.c, l.n, l.wiener, l.hosoya) for l in lines] == expected

