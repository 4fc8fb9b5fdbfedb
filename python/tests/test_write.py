"""Product.write() against the files quarnel-batch writes: the same bytes in every format, with and
without Kekulé bonds, and the batch's messages for a file that cannot be written or a format it does not
know."""

import pytest

import quarnel
from conftest import WHOLE

FORMATS = ["hin", "xyz", "pdb", "mol2", "cml", "sdf", "lmpdat"]

BATCHES = [
    pytest.param(dict(c=4, n=6, **WHOLE), id="4x6"),
    pytest.param(
        dict(c=4, n=6, layers=2, bond_length=1.42, torus_radius="2.50", **WHOLE), id="4x6-two-layers-scaled"
    ),
    pytest.param(dict(c=2, n=3, tube_radius=0.75, **WHOLE), id="2x3-repeated-bonds"),
]


def stem(name):
    return name[: -len(".hin")]


@pytest.mark.parametrize("values", BATCHES)
@pytest.mark.parametrize("kekule", [False, True], ids=["default-bonds", "kekule"])
@pytest.mark.parametrize("format", FORMATS)
def test_files_are_the_batch_files(batch, tmp_path, values, kekule, format):
    listed, _ = batch.run("--format", format, kekule=kekule, **values)
    products = quarnel.build(kekule=kekule, **values)
    assert [stem(p.name) + "." + format for p in products] == listed
    mine = tmp_path / "module"
    mine.mkdir()
    for k, p in enumerate(products):
        expected = (batch.folder / listed[k]).read_bytes()
        by_suffix = mine / f"{k}-{listed[k]}"
        p.write(by_suffix)
        assert by_suffix.read_bytes() == expected, listed[k]
    # The format named, whatever the suffix.
    by_name = mine / "first.data"
    products[0].write(str(by_name), format=format.upper())
    assert by_name.read_bytes() == (batch.folder / listed[0]).read_bytes()


@pytest.mark.parametrize(
    "format, obstacle",
    [
        ("hin", "missing-folder"),
        ("mol2", "missing-folder"),
        ("hin", "folder-in-the-way"),
        ("sdf", "folder-in-the-way"),
        ("pdb", "coordinates-too-wide"),
    ],
)
def test_a_file_that_cannot_be_written_gives_the_batch_message(batch, tmp_path, monkeypatch, format, obstacle):
    folder = "missing" if obstacle == "missing-folder" else "out"
    path = tmp_path / folder / f"H461.{format}"
    earlier = b"an earlier file\n"
    if obstacle == "folder-in-the-way":
        path.mkdir(parents=True)
    elif obstacle == "coordinates-too-wide":
        path.parent.mkdir()
        path.write_bytes(earlier)
    radius = "100000" if obstacle == "coordinates-too-wide" else "3"
    done = batch.call("-c", "4", "-n", "6", "--torus", "H", "--torus-radius", radius, "--format", format,
                      "--dir", folder)
    assert done.returncode != 0
    message = done.stderr.splitlines()[-1].removeprefix("quarnel-batch: ")
    product = quarnel.build(c=4, n=6, torus="H", torus_radius=radius)[0]
    monkeypatch.chdir(tmp_path)
    with pytest.raises(OSError) as caught:
        product.write(f"{folder}/H461.{format}")
    assert str(caught.value) == message
    if obstacle == "coordinates-too-wide":  # the file in place stays as it was
        assert path.read_bytes() == earlier


@pytest.mark.parametrize(
    "path, format, option",
    [("x.foo", None, "foo"), ("noext", None, ""), ("x.", None, ""), ("x.hin", "foo", "foo")],
)
def test_an_unknown_format_gives_the_batch_message(batch, tmp_path, path, format, option):
    done = batch.call("-c", "4", "-n", "6", "--torus", "H", "--format", option)
    assert done.returncode != 0
    message = done.stderr.splitlines()[0].removeprefix("quarnel-batch: ")
    product = quarnel.build(c=4, n=6, torus="H")[0]
    with pytest.raises(ValueError) as caught:
        product.write(tmp_path / path, format=format)
    assert str(caught.value) == message.replace("--format ", "format=", 1)
    assert list(tmp_path.iterdir()) == []


class PathLike:
    """A path-like object that is no pathlib path."""

    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


@pytest.mark.parametrize(
    "kind, make",
    [
        ("str", str),
        ("bytes", lambda path: bytes(path)),
        ("pathlib", lambda path: path),
        ("path-like-str", lambda path: PathLike(str(path))),
        ("path-like-bytes", lambda path: PathLike(bytes(path))),
    ],
)
@pytest.mark.parametrize("format", ["hin", "mol2", "lmpdat"])
def test_every_kind_of_path_writes_the_file_its_suffix_names(batch, tmp_path, kind, make, format):
    listed, _ = batch.run("--format", format, c=4, n=6, torus="H", tiling="C6")
    product = quarnel.build(c=4, n=6, torus="H", tiling="C6")[1]
    mine = tmp_path / "module"
    mine.mkdir()
    path = mine / f"y.{format}"
    product.write(make(path))
    assert [p.name for p in mine.iterdir()] == [path.name]
    assert path.read_bytes() == (batch.folder / listed[1]).read_bytes()


ONE_FORMAT = "A file is written in one format: name one, not none or a list"


@pytest.mark.parametrize(
    "format, error, message",
    [
        ("none", ValueError, f'format="none": {ONE_FORMAT}'),
        ("None", ValueError, f'format="None": {ONE_FORMAT}'),
        ("hin,xyz", ValueError, f'format="hin,xyz": {ONE_FORMAT}'),
        ("mol2,mol2", ValueError, f'format="mol2,mol2": {ONE_FORMAT}'),
        (b"hin", TypeError, "format must be a str naming one format, not bytes"),
        (["hin"], TypeError, "format must be a str naming one format, not list"),
        (7, TypeError, "format must be a str naming one format, not int"),
    ],
)
def test_a_format_that_names_no_single_format_is_refused(tmp_path, format, error, message):
    product = quarnel.build(c=4, n=6, torus="H")[0]
    with pytest.raises(error) as caught:
        product.write(tmp_path / "y.mol2", format=format)
    assert str(caught.value) == message
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("path", [None, 7, ["y.hin"]], ids=["None", "int", "list"])
def test_a_path_that_is_no_path_is_refused(tmp_path, monkeypatch, path):
    monkeypatch.chdir(tmp_path)
    product = quarnel.build(c=4, n=6, torus="H")[0]
    with pytest.raises(TypeError):
        product.write(path)
    assert list(tmp_path.iterdir()) == []
