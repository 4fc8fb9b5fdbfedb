#!/usr/bin/env python3
"""The distances of a hexagonal H torus in general graph libraries, to set beside bench_invariants.

Builds the torus with quarnel-batch (--torus H --tiling C6), reads its HIN file back into a plain graph
(atoms and the bonds of their neighbour lists) and times:

  * igraph's path_length_hist (every pair's distance, one search per atom, one core), and
  * networkx's wiener_index (the sum of all distances), on the sizes given with --networkx.

Each line gives the library, the sizes, the atoms, the seconds and the Wiener number found, which must
equal the one quarnel prints for the same torus.

Debian's igraph is a package of the system's Python, networkx may live in another one: the script uses
whatever it finds and names what it could not import.

    /usr/bin/python3 bench/peer_invariants.py build/quarnel-batch -c 180 -n 182
    python3 bench/peer_invariants.py build/quarnel-batch -c 180 -n 182 --layers 2
    python3 bench/peer_invariants.py build/quarnel-batch --networkx 40x42 --no-igraph
"""

import argparse
import glob
import os
import subprocess
import sys
import tempfile
import time


def build_torus(batch, c, n, layers, folder):
    """Runs the batch for the C6 H torus and returns the path of its file."""
    subprocess.run(
        [batch, "-c", str(c), "-n", str(n), "--layers", str(layers), "--torus", "H", "--tiling", "C6",
         "--quiet", "--dir", folder],
        check=True)
    files = glob.glob(os.path.join(folder, "H%d%d%dc6.hin" % (c, n, layers)))
    if not files:
        sys.exit("quarnel-batch wrote no H%d%d%dc6.hin" % (c, n, layers))
    return files[0]


def read_hin(path):
    """The atom count and the distinct bonds (i < j, 0-based) of a HIN file's neighbour lists."""
    atoms = 0
    bonds = set()
    with open(path) as f:
        for line in f:
            if not line.startswith("atom "):
                continue
            words = line.split()
            i = int(words[1]) - 1
            atoms = max(atoms, i + 1)
            count = int(words[10])
            for k in range(count):
                j = int(words[11 + 2 * k]) - 1
                if i != j:
                    bonds.add((min(i, j), max(i, j)))
    return atoms, sorted(bonds)


def time_igraph(atoms, bonds):
    import igraph

    g = igraph.Graph(n=atoms, edges=bonds, directed=False)
    start = time.perf_counter()
    hist = g.path_length_hist(directed=False)
    seconds = time.perf_counter() - start
    wiener = sum(int(lo) * count for lo, _, count in hist.bins())  # bins one distance wide
    return seconds, wiener


def time_networkx(atoms, bonds):
    import networkx

    g = networkx.Graph()
    g.add_nodes_from(range(atoms))
    g.add_edges_from(bonds)
    start = time.perf_counter()
    wiener = networkx.wiener_index(g)
    seconds = time.perf_counter() - start
    return seconds, int(wiener)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("batch", help="the quarnel-batch program")
    p.add_argument("-c", type=int, default=180)
    p.add_argument("-n", type=int, default=182)
    p.add_argument("--layers", type=int, default=1)
    p.add_argument("--networkx", action="append", default=[], metavar="CxN",
                   help="also time networkx on this size (it is slow: keep it small)")
    p.add_argument("--no-igraph", action="store_true")
    args = p.parse_args()

    with tempfile.TemporaryDirectory(prefix="quarnel_peer_") as folder:
        if not args.no_igraph:
            atoms, bonds = read_hin(build_torus(args.batch, args.c, args.n, args.layers, folder))
            try:
                seconds, wiener = time_igraph(atoms, bonds)
                print("igraph path_length_hist  c=%d n=%d layers=%d  atoms=%d  %.3f s  Wiener=%d"
                      % (args.c, args.n, args.layers, atoms, seconds, wiener))
            except ImportError as e:
                print("igraph: not available in %s (%s)" % (sys.executable, e))
        for size in args.networkx:
            c, n = (int(v) for v in size.lower().split("x"))
            atoms, bonds = read_hin(build_torus(args.batch, c, n, args.layers, folder))
            try:
                seconds, wiener = time_networkx(atoms, bonds)
                print("networkx wiener_index    c=%d n=%d layers=%d  atoms=%d  %.3f s  Wiener=%d"
                      % (c, n, args.layers, atoms, seconds, wiener))
            except ImportError as e:
                print("networkx: not available in %s (%s)" % (sys.executable, e))


if __name__ == "__main__":
    main()
