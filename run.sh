#!/usr/bin/env bash
# Builds and starts one of the programs, or builds and runs every test.
#
#   ./run.sh tarnquist | morvane | pondwright | brimhold   start that program in the current folder
#   ./run.sh test                               run every test
#   ./run.sh package                            build the Debian package into build/
#
# Installs whatever Debian packages the build needs and are missing (with sudo
# when not root), then builds in Release mode into build/ beside this script;
# WS_WERROR=ON in the environment makes every warning an error (as CI does).
set -euo pipefail

readonly SOURCE_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
readonly BUILD_DIR="${SOURCE_DIR}/build"
readonly PACKAGES=(g++ cmake qt6-base-dev fonts-liberation libgtest-dev libbenchmark-dev)
# The end-to-end tests drive the built programs on a virtual X display (and
# send its close requests through the X library); the package (built by its
# test too) takes its dependencies from dpkg-shlibdeps and is checked by
# lintian; the many-machines test spreads a survey over local jobs with GNU
# parallel; the README's Python recipe is tested with Debian's pandas.
readonly TEST_PACKAGES=(xvfb xdotool libx11-dev dpkg-dev parallel lintian python3-pandas)
readonly PACKAGE_PACKAGES=(dpkg-dev)

usage() {
  echo "Usage: $0 tarnquist|morvane|pondwright|brimhold|test|package" >&2
  exit 2
}

# Installs those of the given packages that dpkg does not list as installed;
# apt-get update runs only when something is missing.
install_missing_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "${package}" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("${package}")
    fi
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0

  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
      echo "These packages are missing and sudo is not available: ${missing[*]}" >&2
      echo "Install them as root: apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
}

build() {
  cmake -S "${SOURCE_DIR}" -B "${BUILD_DIR}" -DCMAKE_BUILD_TYPE=Release ${WS_WERROR:+-DWS_WERROR="${WS_WERROR}"} >/dev/null
  cmake --build "${BUILD_DIR}" -j "$(nproc)" "$@"
}

[[ $# -eq 1 ]] || usage
case "$1" in
  tarnquist | morvane | pondwright | brimhold)
    install_missing_packages "${PACKAGES[@]}"
    build --target "$1"
    # The program keeps its settings and writes its files in the current folder.
    exec "${BUILD_DIR}/bin/$1"
    ;;
  test)
    install_missing_packages "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build
    cd "${BUILD_DIR}"
    # A test that hangs fails after ten minutes instead of holding up the run.
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600
    ;;
  package)
    install_missing_packages "${PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    build
    cd "${BUILD_DIR}"
    cpack -G DEB
    ;;
  *)
    usage
    ;;
esac
