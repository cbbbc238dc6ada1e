#!/usr/bin/env bash
# Installs every Debian package that building and testing Velmora needs.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-svg-dev qt6-pdf-dev qt6-tools-dev qt6-l10n-tools qt6-image-formats-plugins
  qt6-translations-l10n libxkbcommon-dev
  libqpdf-dev qpdf libfreetype-dev libzip-dev libpugixml-dev libphonenumber-dev libssl-dev nlohmann-json3-dev
  libmsgpack-cxx-dev libeigen3-dev libpcre2-dev libopenblas-serial-dev
  tesseract-ocr tesseract-ocr-ita tesseract-ocr-eng tesseract-ocr-deu tesseract-ocr-fra
  tesseract-ocr-spa tesseract-ocr-osd fonts-dejavu-core fonts-noto-color-emoji
  libgtest-dev libgmock-dev xvfb xauth poppler-utils python3-docx python3-cryptography
  libreoffice-writer-nogui
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
