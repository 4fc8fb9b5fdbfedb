"""Bad keyword values against the command line's message for the same option: ValueError with the text
quarnel-batch gives on standard error, the option named as the keyword ("layers=3: …" for
"--layers 3: …"); values of a type the keyword does not take: TypeError."""

import pytest

import quarnel
from conftest import option, words

# The C7 lattice of every torus the values reach: c div 4 = 4 and n div 4 = 5 bands.
BASE = dict(c=16, n=20, torus="H", tiling="C7")

BAD = [
    dict(c="x"), dict(c=1.5), dict(c="1e3"), dict(c=99999999999), dict(n="x"), dict(n=-2.5),
    dict(layers=3), dict(layers=99), dict(layers="x"),
    dict(torus="X"), dict(torus="H,,V"), dict(torus=""), dict(torus=["H", "X"]),
    dict(tiling="C9"), dict(tiling=["C6", "c5"]), dict(twist="HX"), dict(twist="H"),
    dict(torus_radius="abc"), dict(torus_radius="2.5.1"), dict(torus_radius=""),
    dict(torus_radius=float("nan")),
    dict(tube_radius="x"), dict(tube_radius=float("inf")),
    dict(c_div_4=5), dict(c_div_4="x"), dict(n_div_4=6), dict(n_div_4=2.5),
    dict(twisted_faces="x"), dict(twisted_faces=1.5),
    dict(bond_length=0), dict(bond_length=2000), dict(bond_length=-1), dict(bond_length="abc"),
    dict(bond_length=float("nan")), dict(bond_length=0.0009),
]


def batch_message(batch, values):
    done = batch.call(*words(**values))
    assert done.returncode != 0, done.stdout
    assert not list(batch.folder.iterdir())
    return done.stderr.splitlines()[0].removeprefix("quarnel-batch: ")


def by_keyword(message, keyword, text):
    """The batch's message with its option named as the module's keyword: "--layers 3: …" is
    "layers=3: …"; a message that names no option ("unknown torus type in X") follows the keyword and the
    text given."""
    prefix = option(keyword) + " "
    if message.startswith(prefix):
        return keyword + "=" + message[len(prefix) :]
    return f'{keyword}="{text}": {message}'


@pytest.mark.parametrize("bad", BAD, ids=lambda bad: "{}={!r}".format(*next(iter(bad.items()))))
def test_bad_values_give_the_batch_message(batch, bad):
    values = {**BASE, **bad}
    keyword = next(iter(bad))
    expected = by_keyword(batch_message(batch, values), keyword, words(**bad)[1])
    calls = [quarnel.build]
    if keyword != "bond_length":
        calls.append(quarnel.plan)
    if keyword in ("c", "n"):
        calls.append(lambda c, n, **_: quarnel.indices(c, n))
    for call in calls:
        with pytest.raises(ValueError) as caught:
            call(**values)
        assert str(caught.value) == expected

