#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr and checks the tree file by
# file, the desktop entry, the AppStream metainfo and the MIME type, then runs the
# installed programs: their versions, a picture search that needs the media module and
# a mail search that needs the mail command module, where the installed programs look
# for them.
# Usage: check-install-tree.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
app=com.quillbrook.TwinSifter
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root/dest" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/dest/usr"

expected=(
  bin/twinsifter
  bin/twinsifter-cli
  lib/twinsifter/libtwinsifter-mail-command.so
  lib/twinsifter/libtwinsifter-media.so
  share/twinsifter/Language/English.qbl
  share/twinsifter/Language/Russian.qbl
  share/twinsifter/Help/index.html
  share/twinsifter/Help/index.ru.html
  share/applications/$app.desktop
  share/metainfo/$app.metainfo.xml
  share/mime/packages/$app.xml
  share/icons/hicolor/scalable/apps/$app.svg
  share/man/man1/twinsifter.1.gz
  share/man/man1/twinsifter-cli.1.gz
)
icon_sizes=(16 22 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$app.png")
done
# Exactly these files, nothing missing and nothing stray.
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$usr" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed files differ from the expected list (< expected, > installed)"

for program in bin/twinsifter bin/twinsifter-cli; do
  [[ -x "$usr/$program" ]] || fail "$program is not executable"
done

# Each PNG is as large as the folder it sits in says (width and height from its header).
for size in "${icon_sizes[@]}"; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$app.png"
  read -r -a header < <(od -An -tu1 -j16 -N8 "$png")
  width=$(( (header[2] << 8) | header[3] ))
  height=$(( (header[6] << 8) | header[7] ))
  [[ "$width" == "$size" && "$height" == "$size" ]] || fail "$png is ${width}x${height}"
done

desktop="$usr/share/applications/$app.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx "Icon=$app" "$desktop" || fail "the desktop entry names another icon"
grep -qx "Categories=Utility;FileTools;" "$desktop" || fail "the desktop entry's categories"
grep -qx "MimeType=application/x-twinsifter-result;" "$desktop" || fail "the desktop entry's MIME type"
appstreamcli validate --no-net "$usr/share/metainfo/$app.metainfo.xml" >/dev/null ||
  fail "appstreamcli rejects the metainfo: $(appstreamcli validate --no-net "$usr/share/metainfo/$app.metainfo.xml")"

# The MIME package compiles and maps *.qbr to the type the desktop entry opens.
cp -r "$usr/share/mime" "$root/mime"
update-mime-database "$root/mime" 2>/dev/null
grep -q '^50:application/x-twinsifter-result:\*\.qbr$' "$root/mime/globs2" ||
  fail "the MIME database does not map *.qbr: $(grep -i qbr "$root/mime/globs2" || true)"

[[ "$("$usr/bin/twinsifter-cli" --version)" == "twinsifter-cli $version" ]] || fail "twinsifter-cli --version"
[[ "$("$usr/bin/twinsifter" --version)" == "twinsifter $version" ]] || fail "twinsifter --version"

# Two copies of a picture: only the media module, found beside the installed
# program, can decode them. LD_LIBRARY_PATH is cleared so the build tree's cannot stand in.
mkdir -p "$root/pictures/a" "$root/pictures/b"
cp "$usr/share/icons/hicolor/64x64/apps/$app.png" "$root/pictures/a/icon.png"
cp "$usr/share/icons/hicolor/64x64/apps/$app.png" "$root/pictures/b/icon.png"
found=$(env -u LD_LIBRARY_PATH "$usr/bin/twinsifter-cli" find --methods image "$root/pictures") ||
  fail "the installed twinsifter-cli failed to search pictures"
grep -q "$root/pictures/a/icon.png" <<<"$found" && grep -q "$root/pictures/b/icon.png" <<<"$found" ||
  fail "the installed twinsifter-cli found no similar pictures: $found"

# An empty Maildir: only the mail command module can search it.
mkdir -p "$root/maildir/cur" "$root/maildir/new" "$root/maildir/tmp"
found=$(env -u LD_LIBRARY_PATH "$usr/bin/twinsifter-cli" mail --maildir "$root/maildir" --json) ||
  fail "the installed twinsifter-cli failed to search mail: $found"
[[ "$found" == '{"groups":[]}' ]] || fail "the installed twinsifter-cli's mail search printed: $found"
echo "install tree ok"
