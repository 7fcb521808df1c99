#!/usr/bin/env bash
# Makes the Debian package from the release build with dpkg-buildpackage, and writes it, with its
# .buildinfo and .changes, into the folder given (build/ by default) instead of the one above the
# source tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build}" && cd "${1:-$root/build}" && pwd)"
cd "$root"
version="$(dpkg-parsechangelog --show-field Version)"
arch="$(dpkg --print-architecture)"
export VEQ_DEB_DIR="$out"
dpkg-buildpackage --build=binary --no-sign -j"${JOBS:-$(nproc)}" \
  --buildinfo-file="$out/veq-meet_${version}_${arch}.buildinfo" --buildinfo-option="-u$out" \
  --changes-file="$out/veq-meet_${version}_${arch}.changes" --changes-option="-u$out"
