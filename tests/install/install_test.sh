#!/usr/bin/env bash
# Installs the built programs into a temporary prefix and checks what lands there: the whole list of files,
# the logos as shipped, the desktop entry, the metainfo and the manual page as their checkers read them;
# then builds the Debian package from the same build and checks its whole file list.
# usage: install_test.sh BUILD_DIR SOURCE_DIR GUI(ON|OFF) CONFIGURED_PREFIX [PYTHON_DIR PYTHON_MODULE]
# PYTHON_DIR (the Python package folder under the prefix) and PYTHON_MODULE (the compiled module's file
# name) are given when the Python module is built.
set -euo pipefail
build=$1
source=$2
gui=$3
configured_prefix=$4
python_dir=${5:-}
python_module=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
id=io.github.quarnel.Quarnel

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files a prefix gets: the desktop program's share only with the window built, the Python package only
# with the module built.
expected="$work/expected"
while read -r file; do
  case $file in
    PYDIR/*) if [ -n "$python_dir" ]; then echo "$python_dir/${file#PYDIR/}" | sed "s|/PYMODULE\$|/$python_module|"; fi ;;
    bin/quarnel-batch | share/man/* | share/quarnel/quarnel-plot.py) echo "$file" ;;
    *) if [ "$gui" = ON ]; then echo "$file"; fi ;;
  esac
done <"$here/installed_files.txt" | LC_ALL=C sort >"$expected"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}
(cd "$prefix" && find . -mindepth 1 \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort) >"$work/installed"
diff -u "$expected" "$work/installed" || fail "the installed files differ from $here/installed_files.txt"

for program in quarnel quarnel-batch; do
  if grep -qx "bin/$program" "$expected"; then
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
  fi
done

# The batch tool runs from the prefix and names its version, the one of the metainfo and the manual page.
version=$("$prefix/bin/quarnel-batch" --version | grep -o '[0-9][0-9.]*' | head -n 1)
[ -n "$version" ] || fail "quarnel-batch --version names no version"

# The manual page: roff whose title names the program and version, which groff reads without a warning and
# which documents every option quarnel-batch --help lists.
man_page="$prefix/share/man/man1/quarnel-batch.1"
grep -m 1 -v '^\.\\"' "$man_page" | grep -q "^\.TH QUARNEL-BATCH 1 \"[0-9-]*\" \"Quarnel $version\"" ||
  fail "the manual page does not start with the .TH line of quarnel-batch $version"
if command -v groff >/dev/null; then
  groff -man -Tutf8 -ww -z "$man_page" 2>"$work/groff.log"
  [ ! -s "$work/groff.log" ] || {
    cat "$work/groff.log" >&2
    fail "groff warns about the manual page"
  }
  MANWIDTH=100 groff -man -Tutf8 "$man_page" 2>/dev/null | sed 's/.\x08//g' >"$work/man.txt"
  "$prefix/bin/quarnel-batch" --help | grep -oE '(^|[ ,])--?[a-z][a-z0-9-]*' | tr -d ' ,' | LC_ALL=C sort -u \
    >"$work/options"
  [ -s "$work/options" ] || fail "quarnel-batch --help lists no option"
  while read -r option; do
    grep -qE -- "(^|[^a-z-])$option([^a-z0-9-]|$)" "$work/man.txt" || fail "the manual page leaves out $option"
  done <"$work/options"
  # The options that reach the command line with the other file formats are in the page too.
  for option in --format --bonds --bond-length --report --plan; do
    grep -qE -- "(^|[^a-z-])$option([^a-z0-9-]|$)" "$work/man.txt" || fail "the manual page leaves out $option"
  done
  if command -v man >/dev/null; then
    MANWIDTH=100 man -l "$man_page" >"$work/man-l.txt" 2>"$work/man-l.log" || {
      cat "$work/man-l.log" >&2
      fail "man -l cannot show the manual page"
    }
    grep -q '^NAME' "$work/man-l.txt" || fail "man -l shows no NAME section"
  fi
else
  echo "groff is not installed: the manual page is checked for its .TH line alone"
fi

if [ "$gui" = ON ]; then
  # The logos are the shipped pictures, and the program looks for them in the data folder of the prefix it
  # was configured with.
  for k in 1 2 3 4; do
    cmp "$source/data/logo$k.jpg" "$prefix/share/quarnel/logo$k.jpg" || fail "logo$k.jpg differs from data/"
  done
  grep -qaF "$configured_prefix/share/quarnel" "$prefix/bin/quarnel" ||
    fail "quarnel does not name $configured_prefix/share/quarnel as its data folder"

  desktop="$prefix/share/applications/$id.desktop"
  grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
  grep -qx "Exec=quarnel" "$desktop" || fail "the desktop entry does not start quarnel"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 || true
    [ ! -s "$work/desktop.log" ] || {
      cat "$work/desktop.log" >&2
      fail "desktop-file-validate finds fault with $id.desktop"
    }
  else
    echo "desktop-file-validate is not installed: the desktop entry is not validated"
  fi

  metainfo="$prefix/share/metainfo/$id.metainfo.xml"
  grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo does not release version $version"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic --no-color "$metainfo" >"$work/appstream.log" 2>&1 || {
      cat "$work/appstream.log" >&2
      fail "appstreamcli finds fault with $id.metainfo.xml"
    }
  else
    echo "appstreamcli is not installed: the metainfo is not validated"
  fi

  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the icon is no SVG picture"
  if command -v xmllint >/dev/null; then
    xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$id.svg" "$metainfo" || fail "malformed XML"
  fi
fi

# The Debian package: the same files under the configured prefix, every folder on their way, the programs
# executable.
if ! command -v cpack >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "cpack or dpkg-deb is not installed: the Debian package is not checked"
  exit 0
fi
(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
}
debs=("$work"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = quarnel ] || fail "the package is not named quarnel"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Section)" = science ] || fail "the package's section is not science"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the package depends on no libc6"
if [ -n "$python_dir" ]; then
  dpkg-deb -f "$deb" Recommends | grep -q 'python3-numpy' || fail "the package does not recommend python3-numpy"
fi

rel=${configured_prefix#/}
{
  while read -r file; do
    path=$rel/$file
    dir=$(dirname "$path")
    while [ "$dir" != . ]; do
      echo "drwxr-xr-x ./$dir/"
      dir=$(dirname "$dir")
    done
    case $file in
      bin/*) echo "-rwxr-xr-x ./$path" ;;
      *) echo "-rw-r--r-- ./$path" ;;
    esac
  done <"$expected"
} | LC_ALL=C sort -u -k2 >"$work/expected-deb"
dpkg-deb -c "$deb" | awk '{ print $1, $6 }' | LC_ALL=C sort -u -k2 >"$work/deb"
diff -u "$work/expected-deb" "$work/deb" || fail "the package's files differ from the installed ones"
echo "installed and packaged: $(wc -l <"$expected") files"
