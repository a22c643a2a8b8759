#!/usr/bin/env bash
# Installs the Debian packages the build, the console and the tests need.
# Idempotent: only missing packages are installed, with one apt-get update first.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libpoco-dev libcrypto++-dev
  libboost-dev libboost-regex-dev libboost-filesystem-dev libboost-date-time-dev
  libicu-dev libctemplate-dev picojson-dev
  libsqlite3-dev libssl-dev sqlite3
  libgtest-dev libgmock-dev
  python3 python3-aiosmtpd python3-dateutil python3-icalendar python3-recurring-ical-events python3-cryptography openssl tzdata
  chromium chromium-driver python3-selenium
  libical-dev
  lighttpd lighttpd-mod-openssl
  hyperfine
  clang libclang-rt-14-dev clang-format lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
