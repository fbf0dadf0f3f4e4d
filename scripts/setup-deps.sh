#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only the missing ones.
# With --bench it also installs the peer tools the comparison benchmark runs, with
# --fuzz clang and its libFuzzer and sanitizer runtimes.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libxkbcommon-dev qtkeychain-qt6-dev
  qt6-translations-l10n # Qt's own dialog texts in the interface language
  fonts-dejavu-core # text renders on a bare machine, Cyrillic included
  zlib1g-dev libssl-dev libxxhash-dev
  libsqlite3-dev # the fingerprints kept between searches
  qt6-image-formats-plugins libjpeg62-turbo-dev libtag1-dev libarchive-dev libgraphicsmagick++1-dev
  libgmime-3.0-dev libgmime-3.0-0 # mail parsing
  libgtest-dev libgmock-dev libbenchmark-dev
  libetpan-dev libetpan20 # the IMAP client
  dovecot-imapd openssl # the IMAP server the tests start, and their certificate
  ffmpeg # encodes the music the tag tests read
  xvfb xauth x11-apps # the window driven on a virtual screen (xvfb-run) and its screenshots (xwd)
  ghostscript # a desktop has it; the tests show that no PostScript or PDF reaches it
  dpkg-dev desktop-file-utils appstream shared-mime-info # the Debian package and the install-tree checks
  xfsprogs btrfs-progs e2fsprogs # loop-mounted file systems for the link and reflink tests
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(jdupes rmlint fdupes rdfind duff duperemove time python3)
fi
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

# Whether a Dovecot server was there before (then it is the user's and stays as it is).
dovecot_before=$(dpkg-query -W -f='${Status}' dovecot-core 2>/dev/null || true)

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
# The tests start Dovecot on their own; the system-wide IMAP server that the package
# sets up is not wanted on a developer's machine.
if [[ $dovecot_before != "install ok installed" && -d /run/systemd/system ]]; then
  echo "Stopping and disabling the system's Dovecot service (the tests start their own)"
  "${sudo_cmd[@]}" systemctl disable --now dovecot.service dovecot.socket || true
fi
