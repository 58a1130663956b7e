#!/usr/bin/env bash
# Builds the Debian packages of debian/ (morvandel-42qx-lv2,
# morvandel-42qx-vst, morvandel-42qx-clap, orvek-render, orvek-dev) with
# dpkg-buildpackage from a copy of the source, and checks them with lintian:
# no error, no warning.
# Installs the build dependencies first, as the README commands do.
# Usage: scripts/build-packages.sh [FOLDER]   (default: build-packages)
# The packages and the logs end in FOLDER.
set -u
cd "$(dirname "$0")/.." || exit 1
source scripts/common.sh

folder=${1:-build-packages}
packages=(morvandel-42qx-lv2 morvandel-42qx-vst morvandel-42qx-clap orvek-render orvek-dev)

# Seconds since the SECONDS value given.
elapsed() { echo $((SECONDS - $1)); }

# Every package of BUILD_PACKAGES but those build-essential brings is a
# Build-Depends of debian/control, and nothing else is.
check_build_depends() {
  local declared listed
  # The field and its continuation lines, one package a line, versions dropped.
  declared=$(awk '/^Build-Depends:/ { sub(/^Build-Depends:/, ""); field = 1; print; next }
      field && /^[ \t]/ { print; next } { field = 0 }' debian/control |
    tr ',' '\n' | sed 's/(.*)//;s/^[[:space:]]*//;s/[[:space:]]*$//;/^$/d;/^debhelper-compat$/d' | sort)
  listed=$(printf '%s\n' "${BUILD_PACKAGES[@]}" | grep -vx -e g++ -e make | sort)
  if [ "$declared" != "$listed" ]; then
    echo "debian/control Build-Depends and BUILD_PACKAGES of scripts/common.sh differ:" >&2
    diff <(echo "$declared") <(echo "$listed") | sed -n 's/^< /  only in debian\/control: /p;s/^> /  only in scripts\/common.sh: /p' >&2
    return 1
  fi
}

check_build_depends || fail "the build dependencies are listed differently (see above)"
bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" ||
  fail "the build dependencies could not be installed (see above)"

version=$(dpkg-parsechangelog -l debian/changelog -S Version) || fail "debian/changelog cannot be read"
mkdir -p "$folder" || fail "cannot make $folder"
folder=$(cd "$folder" && pwd)
# The upstream version without the Debian revision.
source_dir=$folder/morvandel-42qx-${version%-*}
# A fresh copy and no package of an earlier run: lintian checks only these.
rm -rf "$source_dir"
rm -f "$folder"/*.deb "$folder"/*.ddeb "$folder"/*.changes "$folder"/*.buildinfo
bash scripts/copy-source.sh "$source_dir" || fail "cannot copy the source into $source_dir"

started=$SECONDS
echo "building the packages in $source_dir (log: $folder/build.log)"
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=$(nproc)}
if ! (cd "$source_dir" && dpkg-buildpackage -us -uc -b) >"$folder/build.log" 2>&1; then
  # The first errors say what went wrong, the end where the build stopped.
  grep -m 10 -E '(error|Error)( [0-9]+)?:|CMake Error|not installed to anywhere' "$folder/build.log" >&2
  echo "..." >&2
  tail -n 10 "$folder/build.log" >&2
  fail "dpkg-buildpackage failed after $(elapsed "$started") s (its first errors and its end are above, all in $folder/build.log)"
fi
build_seconds=$(elapsed "$started")
for package in "${packages[@]}"; do
  ls "$folder/${package}_${version}_"*.deb >/dev/null 2>&1 || fail "dpkg-buildpackage made no package $package"
done

started=$SECONDS
changes=$(ls "$folder"/morvandel-42qx_"${version}"_*.changes)
if ! lintian --fail-on error,warning "$changes" >"$folder/lintian.log" 2>&1; then
  cat "$folder/lintian.log" >&2
  fail "lintian reports errors or warnings for the packages (above; also in $folder/lintian.log)"
fi
cat "$folder/lintian.log"
echo "built in ${build_seconds} s, lintian clean in $(elapsed "$started") s:"
ls -1 "$folder"/*.deb
