"""Ctrl-C in the middle of a long build stops it with KeyboardInterrupt, as in any Python call; Python
killed in the middle of a relaxation takes LAMMPS with it and leaves nothing behind."""

import os
import signal
import subprocess
import sys
import time

import pytest

# Builds the largest whole batch over and over: the signal lands in the middle of a build. Freeing a
# build's products takes a few per cent of the time of building them; that is done on another thread, so
# that the main thread, where Python takes the signal, is inside build but for the loop's own few steps.
LOOP = """
import queue, signal, sys, threading
import quarnel
signal.signal(signal.SIGINT, signal.default_int_handler)  # even where the test runner ignores SIGINT
freed = queue.Queue(maxsize=2)
threading.Thread(target=lambda: [freed.get() for _ in iter(int, 1)], daemon=True).start()
print("building", flush=True)
while True:
    freed.put(quarnel.build(c=180, n=182, torus="all", tiling="all", twist="all", tube=True, twisted_faces=2))
"""


def test_ctrl_c_stops_a_build_with_keyboard_interrupt():
    child = subprocess.Popen(
        [sys.executable, "-c", LOOP], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True
    )
    try:
        assert child.stdout.readline() == "building\n", child.stderr.read()
        try:
            child.wait(timeout=1)  # a second into the loop, and still building
        except subprocess.TimeoutExpired:
            pass
        assert child.poll() is None, child.stderr.read()
        child.send_signal(signal.SIGINT)
        _, err = child.communicate(timeout=120)
    finally:
        child.kill()
        child.wait()
    assert err.rstrip().splitlines()[-1] == "KeyboardInterrupt", err
    assert "Traceback (most recent call last)" in err
    assert ", in build\n" in err
    # Python ends on an uncaught KeyboardInterrupt by the signal itself.
    assert child.returncode == -signal.SIGINT


# Relaxes the C6 torus of 16 x 400 (6,400 atoms: seconds of LAMMPS) after saying so.
RELAX = """
import sys
import quarnel
torus = [p for p in quarnel.build(c=16, n=400, torus="H", tiling="C6") if p.name.endswith("c6.hin")][0]
print("relaxing", flush=True)
torus.relax(processes=int(sys.argv[1]))
print("relaxed", flush=True)
"""

# A stand-in for LAMMPS that waits as LAMMPS does on a large product, and fails at once where told to.
STAND_IN = "#!/bin/sh\n[ -e \"$QUARNEL_TEST_QUICK\" ] && exit 1\nexec sleep 600\n"


def processes_in(folder):
    """The command lines of the processes that run (not ended and waiting to be reaped) in `folder`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            cwd = os.readlink(f"/proc/{entry}/cwd")
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        if stat[stat.rfind(")") + 2] not in "ZX" and (cwd + "/").startswith(str(folder) + "/"):
            found.append(command)
    return found


def still_running(folder, deadline=120):
    """What still runs in `folder` once every process there has ended, or `deadline` seconds have gone by
    (the machine may be busy)."""
    end = time.monotonic() + deadline
    while True:
        left = processes_in(folder)
        if not left or time.monotonic() > end:
            return left
        time.sleep(0.05)


def relax_cases():
    cases = [pytest.param(True, 1, id="stand-in")]
    lammps = os.path.exists("/usr/bin/lmp")
    for processes, name in ((1, "lmp"), (2, "mpirun")):
        mark = pytest.mark.skipif(not lammps, reason="LAMMPS (/usr/bin/lmp) is not installed")
        cases.append(pytest.param(False, processes, id=name, marks=mark))
    return cases


@pytest.mark.parametrize("stand_in, processes", relax_cases())
@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGKILL], ids=["SIGTERM", "SIGKILL"])
def test_killed_inside_relax_leaves_no_lammps_nor_folder(tmp_path, stand_in, processes, sig):
    """A notebook's kernel shut down (SIGTERM) or killed (SIGKILL) while relax() runs: LAMMPS, mpirun and
    its ranks end with Python; SIGTERM leaves no folder in TMPDIR, and the one SIGKILL leaves goes with the
    next relaxation."""
    tmp = tmp_path / "tmp"
    tmp.mkdir()
    env = dict(os.environ, TMPDIR=str(tmp), QUARNEL_TEST_QUICK=str(tmp_path / "quick"))
    if stand_in:
        (tmp_path / "bin").mkdir()
        (tmp_path / "bin" / "lmp").write_text(STAND_IN)
        (tmp_path / "bin" / "lmp").chmod(0o700)
        (tmp_path / "potentials").mkdir()
        (tmp_path / "potentials" / "CH.rebo").write_text("stand-in\n")
        env["PATH"] = f"{tmp_path / 'bin'}:/usr/bin:/bin"
        env["LAMMPS_POTENTIALS"] = str(tmp_path / "potentials")
    child = subprocess.Popen(
        [sys.executable, "-c", RELAX, str(processes)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        text=True, env=env,
    )
    try:
        assert child.stdout.readline() == "relaxing\n", child.stderr.read()
        # LAMMPS (or mpirun and every rank) at work in its folder.
        end = time.monotonic() + 120
        while len(processes_in(tmp)) < (1 if processes == 1 else processes + 1):
            assert time.monotonic() < end and child.poll() is None, child.stderr.read()
            time.sleep(0.02)
        child.send_signal(sig)
        _, err = child.communicate(timeout=120)
    finally:
        child.kill()
        child.wait()
    # Python ended by the signal, as it would have without the module, and said nothing.
    assert child.returncode == -sig
    assert err == ""
    assert still_running(tmp) == []
    left = sorted(os.listdir(tmp))
    if sig == signal.SIGTERM:
        assert left == []
    else:
        assert len(left) == 1 and left[0].startswith("quarnel-relax-"), left
        # The next relaxation, here one that fails at once, removes it.
        (tmp_path / "quick").write_text("")
        if not stand_in:
            env["PATH"] = f"{tmp_path / 'none'}:/usr/bin:/bin"
            (tmp_path / "none").mkdir()
            (tmp_path / "none" / "lmp").write_text(STAND_IN)
            (tmp_path / "none" / "lmp").chmod(0o700)
        subprocess.run([sys.executable, "-c", RELAX, "1"], env=env, capture_output=True, timeout=120)
        assert os.listdir(tmp) == []
