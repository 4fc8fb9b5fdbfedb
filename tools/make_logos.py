#!/usr/bin/env python3
"""Draws the four About-window logos: a hexagonal torus (c = 12, n = 36) turning, one view a logo.

Writes data/logo1.ppm .. logo4.ppm; `convert data/logoK.ppm -quality 90 data/logoK.jpg` makes the JPEGs that
ship with the program. Pure Python, no dependencies."""
import math
import os

W, H = 320, 200
C, N, R, r = 12, 36, 3.0, 1.0


def atoms():
    pts = {}
    for i in range(1, C + 1):
        th = ((i - 1) * 2 * math.pi) / C
        rho = R + r * math.cos(th)
        for j in range(1, N + 1):
            ph = ((j - 1) * 2 * math.pi) / N
            pts[(i, j)] = (rho * math.cos(ph), rho * math.sin(ph), r * math.sin(th))
    return pts


def bonds():
    # Hexagonal pattern: every bond around the tube, every other bond around the torus, staggered.
    out = []
    for i in range(1, C + 1):
        for j in range(1, N + 1):
            out.append(((i, j), (i % C + 1, j)))
            if (j - i) % 2 == 0:
                out.append(((i, j), (i, j % N + 1)))
    return out


def render(tilt, turn, colour):
    img = [[(250, 250, 252)] * W for _ in range(H)]
    depth = [[-1e9] * W for _ in range(H)]
    pts = atoms()

    def project(p):
        x, y, z = p
        x, y = x * math.cos(turn) - y * math.sin(turn), x * math.sin(turn) + y * math.cos(turn)
        y, z = y * math.cos(tilt) - z * math.sin(tilt), y * math.sin(tilt) + z * math.cos(tilt)
        s = 36.0
        return W / 2 + s * x, H / 2 - s * z, y

    for a, b in bonds():
        (x0, y0, d0), (x1, y1, d1) = project(pts[a]), project(pts[b])
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for k in range(steps + 1):
            t = k / steps
            x, y, d = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, d0 + (d1 - d0) * t
            shade = 0.35 + 0.65 * (d + R + r) / (2 * (R + r))
            for dx in (0, 1):
                for dy in (0, 1):
                    px, py = int(x) + dx, int(y) + dy
                    if 0 <= px < W and 0 <= py < H and d > depth[py][px]:
                        depth[py][px] = d
                        img[py][px] = tuple(int(255 - (255 - ch) * shade) for ch in colour)
    return img


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    views = [(0.9, 0.0, (20, 60, 140)), (0.6, 0.5, (20, 110, 90)), (0.3, 1.0, (140, 60, 20)),
             (1.2, 1.5, (90, 30, 120))]
    for k, (tilt, turn, colour) in enumerate(views, start=1):
        img = render(tilt, turn, colour)
        with open(os.path.join(here, "logo%d.ppm" % k), "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (W, H))
            f.write(bytes(ch for row in img for px in row for ch in px))


if __name__ == "__main__":
    main()
