#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing VEQ Meet Desktop need.
# Idempotent: packages already present are left alone, and apt is not touched at all then.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config clang clang-format libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev brotli libicu-dev libjson-glib-dev
  libdbusmenu-glib-dev libgtest-dev libgmock-dev libbenchmark-dev
  # artwork
  imagemagick webp icnsutils
  # running
  dbus dbus-x11 libglib2.0-bin xdg-utils desktop-file-utils
  # the end-to-end desktop
  xvfb openbox xdotool x11-utils x11-apps iproute2 util-linux openssl python3 python3-cryptography
  haskell-gtk-sni-tray-utils at-spi2-core gir1.2-atspi-2.0 wmctrl python3-gi gir1.2-glib-2.0 strace
  python3-websocket pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio x11-xserver-utils
  # the Wayland session: weston's headless compositor (its title bar is found over AT-SPI, above)
  weston
  # tests only, the GNOME session: GNOME Shell as a headless Wayland compositor, the
  # AppIndicator extension as its status bar, dconf for its private settings, GTK's
  # introspection data for the other program a person works in
  gnome-shell gnome-shell-extension-appindicator dconf-cli gir1.2-gtk-3.0
  # packaging checks
  appstream dpkg-dev binutils
  # launcher page tests in a real browser engine
  chromium
  # benchmarks: the screen probe's X libraries, a plain TLS client for the service floor
  libx11-dev libxext-dev libxdamage-dev curl
  # the room scenario makes its 720p clip with GStreamer (vp8enc, webmmux: plugins-good)
  gstreamer1.0-tools gstreamer1.0-plugins-good
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node.js may come from another apt source that bundles npm; only ask Debian for what is absent.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
