#!/usr/bin/python3
"""The Wiener number of the hexagonal (C6) H torus against n, one curve per c, as a PNG.

Each torus is built in memory (no file is written) and its Wiener number, the sum of the distances in bonds
over all pairs of atoms, read from its report row.

    PYTHONPATH=build/python /usr/bin/python3 examples/wiener_plot.py [wiener_h_c6.png]
"""

import sys

import matplotlib

matplotlib.use("Agg")  # draw into the file, no display needed
import matplotlib.pyplot as plt

import quarnel

SIZES_C = [4, 8, 12, 16]
SIZES_N = range(4, 101, 2)  # C6 needs an even n (and an even c)


def wiener(c, n):
    """The Wiener number of the H torus of c, n tiled with C6."""
    products = quarnel.build(c=c, n=n, torus="H", tiling="C6")  # the untiled H torus, then the C6 one
    torus = next(p for p in products if p.name.endswith("c6.hin"))
    return torus.report()["wiener"]


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "wiener_h_c6.png"
    fig, ax = plt.subplots(figsize=(8, 5), dpi=100)
    for c in SIZES_C:
        ns = list(SIZES_N)
        ax.plot(ns, [wiener(c, n) for n in ns], marker="o", markersize=3, label=f"c = {c}")
    ax.set_yscale("log")
    ax.set_xlabel("n (points around the torus)")
    ax.set_ylabel("Wiener number W")
    ax.set_title("Wiener number of the hexagonal (C6) H torus")
    ax.grid(True, which="major", alpha=0.4)
    ax.grid(True, which="minor", alpha=0.15)
    ax.legend(title="points around the tube")
    fig.tight_layout()
    fig.savefig(path)
    print(path)


if __name__ == "__main__":
    main()
