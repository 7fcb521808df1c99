#!/usr/bin/env bash
# Installs the Debian 12 packages VEQ Meet Desktop needs:
#
#   install-deps.sh run       what building and running need (`make run`)
#   install-deps.sh package   what building the Debian package needs (`make package`)
#   install-deps.sh test      all of that, and what the tests, benchmarks and fuzzers need
#                             (`make test`)
#   install-deps.sh --print run|package|test    lists a set's packages instead, one a line
#
# Idempotent: packages already present are left alone, and apt is not touched at all then.
# Nothing of a person's desktop is ever removed: apt is told to stop rather than remove a
# package (tests/packaging/test_desktop_installs.py simulates both sets on a GNOME desktop).
set -euo pipefail

build=(
  cmake g++ make pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libjson-glib-dev libdbusmenu-glib-dev libbrotli-dev
  libicu-dev
  # the Qt WebEngine backend (VEQ_ENGINE=qt): Qt 6 Widgets, Qt Quick for its drawing, the
  # engine's helper process, and Qt's Wayland platform; xcb for the window's startup id on X11
  qt6-base-dev qt6-declarative-dev qt6-webengine-dev libqt6webenginecore6-bin qt6-wayland
  libxcb1-dev
  # the application icon, scaled at build time
  imagemagick
  # the unit tests and benchmarks are part of the build
  libgtest-dev libgmock-dev libbenchmark-dev
  # the start-up benchmark's screen probe
  libx11-dev libxext-dev libxdamage-dev
  # dpkg-buildflags: Debian's hardening flags for every binary (cmake/hardening.cmake)
  dpkg-dev
)

# Running from the build tree: the libraries come with the -dev packages above, and the display
# and the session bus are the desktop's own.
run=()

# debian/rules and dpkg-buildpackage
package=(debhelper)

test=(
  # the end-to-end desktop
  xvfb openbox xdotool x11-utils x11-apps x11-xserver-utils wmctrl iproute2 util-linux openssl
  python3 python3-cryptography python3-gi gir1.2-glib-2.0 python3-websocket strace
  dbus dbus-x11 libglib2.0-bin xdg-utils desktop-file-utils
  # the run's certificate authority in the NSS database that Qt WebEngine reads
  libnss3-tools
  # the status-bar host
  haskell-gtk-sni-tray-utils
  # the accessibility bus, read for the title bar's buttons and the notice bar
  at-spi2-core gir1.2-atspi-2.0
  # the Wayland session: weston's headless compositor
  weston
  # the GNOME session: GNOME Shell as a headless Wayland compositor, the AppIndicator extension
  # as its status bar, dconf for its private settings, GTK's introspection data for the other
  # program a person works in
  gnome-shell gnome-shell-extension-appindicator dconf-cli gir1.2-gtk-3.0
  # sound: PipeWire with its PulseAudio server, as on a GNOME desktop, and pactl to ask it
  pipewire wireplumber libpipewire-0.3-modules pulseaudio-utils gstreamer1.0-pulseaudio
  # the package read by lintian and hardening-check (devscripts), installed into a bare Debian
  # root made by mmdebstrap
  lintian devscripts mmdebstrap binutils appstream man-db
  # launcher page tests in a real browser engine; npm brings playwright-core
  chromium nodejs npm
  # benchmarks: a plain TLS client for the service floor; the room scenario's 720p clip
  curl gstreamer1.0-tools gstreamer1.0-plugins-good
  # fuzzing, and the code's format
  clang libclang-rt-14-dev clang-format
  # redrawing the artwork (scripts/make-icons.sh, scripts/make-launcher-images.sh)
  webp icnsutils
)

usage() {
  echo "usage: $0 [--print] run|package|test" >&2
  exit 2
}

print=false
if [ "${1:-}" = "--print" ]; then
  print=true
  shift
fi
case "${1:-run}" in
  run) packages=("${build[@]}" "${run[@]}") ;;
  package) packages=("${build[@]}" "${package[@]}") ;;
  test) packages=("${build[@]}" "${run[@]}" "${package[@]}" "${test[@]}") ;;
  *) usage ;;
esac
if $print; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  # Node.js may come from another apt source that bundles npm; only ask Debian for what is
  # absent.
  case "$p" in
    nodejs) command -v node >/dev/null && continue ;;
    npm) command -v npm >/dev/null && continue ;;
  esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends --no-remove "${missing[@]}"
