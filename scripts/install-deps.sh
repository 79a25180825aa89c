#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the client
# needs. Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ccache
  # Qt: core, network, widgets, SQLite driver, multimedia with GStreamer
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  # the history's search index installs an SQL function through the C
  # interface of the SQLite library the Qt driver uses
  libsqlite3-dev
  # the CRM database: PostgreSQL (the tests start a server), SQL Server
  # through ODBC + FreeTDS, the password in the desktop keyring
  libqt6sql6-psql postgresql libqt6sql6-odbc tdsodbc qtkeychain-qt6-dev
  qt6-multimedia-dev gstreamer1.0-plugins-good
  # room music: Ogg Vorbis (base), sound through a desktop's PulseAudio, and
  # gst-launch-1.0, which encodes the OGG/MP3 pieces of the music tests and
  # the demo's OGG piece
  gstreamer1.0-plugins-base gstreamer1.0-pulseaudio gstreamer1.0-tools
  # Qt's own Chinese texts (standard buttons "确定"/"取消", font and colour dialogs)
  qt6-translations-l10n
  # real web pages (guide, information pages) in the main window
  qt6-webengine-dev qt6-webengine-dev-tools
  # FTP uploads (libcurl); the curl command line the transfer benchmark compares with
  libcurl4-openssl-dev curl
  # certificates for the encrypted link: the demo's self-signed one, the tests'
  openssl
  # FTP and HTTP servers for the demo and the transfer tests
  python3-pyftpdlib
  # microblog sharing: OAuth 1.0a, and the test service's signature checks
  qt6-networkauth-dev python3-oauthlib
  # JSON reader of the wire format
  rapidjson-dev
  # tests, benchmarks, fuzzing and sanitizers
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  python3 libc-bin
  # Chinese glyphs for the windows; a display for running without a desktop
  fonts-wqy-zenhei xvfb xauth
  # the Win32 trading-terminal helper (cross compiler) and Wine to test it
  g++-mingw-w64-x86-64 wine wine64
  # Debian packages (cpack): their checks in the packaging test
  dpkg-dev lintian desktop-file-utils appstream file
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}" >&2
# Refresh the package lists only when they are missing or older than a day.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -mmin -1440 2>/dev/null | head -n 1)" ]; then
  $SUDO apt-get update
fi
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
