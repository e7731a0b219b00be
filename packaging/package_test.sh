#!/usr/bin/env bash
# Builds the Debian package of a build folder, unpacks it with dpkg -x into a
# temporary root, and checks what it installs: each program runs --version from
# there, has its desktop entry, icon and manual page, and the manual names
# every option --help shows; Pondwright draws a picture without a display; the
# copyright file and changelog are there, and lintian (when installed) finds
# nothing to report.
#
#   package_test.sh BUILD_DIR MAN_SOURCE_DIR PROGRAM...
set -euo pipefail

readonly build_dir="$1" man_dir="$2"
shift 2
readonly programs=("$@")
work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "${build_dir}/CPackConfig.cmake" -G DEB -B "${work}/out" >"${work}/cpack.log" 2>&1 ||
  { cat "${work}/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("${work}"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb, found: ${debs[*]}"
deb="${debs[0]}"

depends="$(dpkg-deb -f "${deb}" Depends)"
for needed in libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation; do
  [[ ",${depends// /}," == *",${needed}"[,\(]* ]] || fail "Depends lacks ${needed}: ${depends}"
done

root="${work}/root"
dpkg -x "${deb}" "${root}"
for program in "${programs[@]}"; do
  binary="${root}/usr/bin/${program}"
  [[ -x "${binary}" ]] || fail "${program} is not installed in usr/bin"
  version="$(env -u DISPLAY "${binary}" --version)" || fail "${program} --version failed"
  [[ "${version}" == "${program} "* ]] || fail "${program} --version printed: ${version}"

  entry="${root}/usr/share/applications/${program}.desktop"
  [[ -f "${entry}" ]] || fail "no desktop entry for ${program}"
  grep -qx "Exec=${program}" "${entry}" || fail "${entry} does not start ${program}"
  grep -qx "Icon=${program}" "${entry}" || fail "${entry} does not name its icon"
  grep -q "<svg" "${root}/usr/share/icons/hicolor/scalable/apps/${program}.svg" ||
    fail "no SVG icon for ${program}"

  manual="${root}/usr/share/man/man1/${program}.1.gz"
  [[ -f "${manual}" ]] || fail "no manual page for ${program}"
  zcat "${manual}" | cmp -s - "${man_dir}/${program}.1" || fail "${manual} is not its source"
  # Every option of --help, as the manual writes it ("\-\-name").
  while read -r option; do
    zcat "${manual}" | grep -qF -- "\\-\\-${option#--}" ||
      fail "the manual page man/${program}.1 lacks the option ${option} that --help shows"
  done < <(env -u DISPLAY "${binary}" --help | grep -oE '^  --[a-z-]+')
done

doc="${root}/usr/share/doc/$(dpkg-deb -f "${deb}" Package)"
grep -q "^License: Expat" "${doc}/copyright" || fail "no copyright file with the licence in ${doc}"
zcat "${doc}/changelog.gz" | head -1 | grep -q "($(dpkg-deb -f "${deb}" Version))" ||
  fail "no changelog of version $(dpkg-deb -f "${deb}" Version) in ${doc}"
# Debian's checks of a package, where lintian is installed: no error, no warning.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "${deb}" >"${work}/lintian.log" 2>&1 ||
    { cat "${work}/lintian.log" >&2; fail "lintian finds faults in the package"; }
fi

if [[ " ${programs[*]} " == *" pondwright "* ]]; then
  (cd "${work}" && env -u DISPLAY "${root}/usr/bin/pondwright" --picture design.png 8 4,2 >/dev/null) ||
    fail "the installed pondwright could not draw a picture"
  [[ "$(head -c 4 "${work}/design.png" | tail -c 3)" == "PNG" ]] || fail "design.png is no PNG"
fi
echo "package ${deb##*/}: ${programs[*]} unpack and run"
