"""Ctrl-C in the middle of a long build stops it with KeyboardInterrupt, as in any Python call."""

import signal
import subprocess
import sys

# Builds the largest whole batch over and over: the signal lands in the middle of a build.
LOOP = """
import signal, sys
import quarnel
signal.signal(signal.SIGINT, signal.default_int_handler)  # even where the test runner ignores SIGINT
print("building", flush=True)
while True:
    quarnel.build(c=180, n=182, torus="all", tiling="all", twist="all", tube=True, twisted_faces=2)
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
