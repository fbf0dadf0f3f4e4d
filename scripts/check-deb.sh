#!/usr/bin/env bash
# Builds the .deb (make deb), installs it into this machine with apt so that its
# dependencies resolve, runs the installed programs (their versions, a search, a mail
# search, the window offscreen with a saved result) and removes the package again.
# Changes the machine: for CI, or for a machine where that is fine. Asks for sudo
# when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
fail() { echo "check-deb: FAIL: $*" >&2; exit 1; }

# Someone's own installation is not this check's to replace and remove.
if [[ "$(dpkg-query -W -f='${Status}' twinsifter 2>/dev/null || true)" == *" installed" ]]; then
  fail "twinsifter is installed on this machine already; remove it first"
fi
rm -f build/twinsifter_*.deb
make deb
debs=(build/twinsifter_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "make deb gave no single package"
deb=$(realpath "${debs[0]}")

apt() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@" >/dev/null; }
work=$(mktemp -d)
installed=false
# A failed check still leaves the machine without the package.
cleanup() {
  if $installed; then apt remove --purge twinsifter || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
apt install --no-install-recommends "$deb"
installed=true

# The installed programs only, with a settings folder of their own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" PATH=/usr/bin:/bin
unset LD_LIBRARY_PATH
mkdir -p "$HOME"
[[ "$(command -v twinsifter-cli)" == /usr/bin/twinsifter-cli ]] || fail "twinsifter-cli is not in /usr/bin"
echo "check-deb: $(twinsifter-cli --version), $(twinsifter --version)"
[[ "$(twinsifter-cli --version)" == "twinsifter-cli "* ]] || fail "twinsifter-cli --version"
[[ "$(twinsifter --version)" == "twinsifter "* ]] || fail "twinsifter --version"

# A small search: two copies of a text and two of a picture (read by the media module).
mkdir -p "$work/tree/a" "$work/tree/b"
echo "the same words" >"$work/tree/a/report.txt"
echo "the same words" >"$work/tree/b/report copy.txt"
cp /usr/share/icons/hicolor/64x64/apps/com.quillbrook.TwinSifter.png "$work/tree/a/icon.png"
cp /usr/share/icons/hicolor/64x64/apps/com.quillbrook.TwinSifter.png "$work/tree/b/icon.png"
found=$(twinsifter-cli find --methods content,image --save "$work/result.qbr" "$work/tree") || fail "the search failed"
for name in "a/report.txt" "b/report copy.txt" "a/icon.png" "b/icon.png"; do
  grep -qF "$work/tree/$name" <<<"$found" || fail "the search missed $name: $found"
done

# An empty Maildir, searched by the mail command module.
mkdir -p "$work/maildir/cur" "$work/maildir/new" "$work/maildir/tmp"
found=$(twinsifter-cli mail --maildir "$work/maildir" --json) || fail "the mail search failed: $found"
[[ "$found" == '{"groups":[]}' ]] || fail "the mail search printed: $found"

# The window starts offscreen with the saved result and keeps running until stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 twinsifter "$work/result.qbr" 2>"$work/window.err" || status=$?
[[ $status -eq 124 ]] || fail "the window ended with $status: $(cat "$work/window.err")"

# The desktop integration reached the system's databases (their dpkg triggers).
grep -q 'application/x-twinsifter-result:\*\.qbr' /usr/share/mime/globs2 || fail "*.qbr is not in the MIME database"

apt remove --purge twinsifter
installed=false
for path in /usr/bin/twinsifter /usr/bin/twinsifter-cli /usr/lib/twinsifter /usr/share/twinsifter; do
  [[ ! -e $path ]] || fail "$path is still there after the removal"
done
echo "check-deb: $(basename "$deb") installs, runs and removes cleanly"
