#!/usr/bin/env bash
# Checks the Debian packages from scratch, as root: makes a clean Debian 12
# root with debootstrap (minbase), builds the five packages there with
# scripts/build-packages.sh (lintian: no error, no warning), installs them
# with apt into a second clean root made from the same base, and there checks
# that lv2ls lists both plug-ins, orvek-render finds both CLAP plug-ins by
# their ids in /usr/lib/clap and plays the three installed formats to the
# same samples, lv2info lists the factory sounds as presets, orvek-render
# plays one from the installed files (as LV2 and as CLAP), the kit example
# builds its three plug-ins against the installed orvek-dev, and purging the
# five packages leaves no file behind. Each step's result and time close the
# run.
# Usage: sudo scripts/check-packages.sh [FOLDER]   (default: build-check)
set -u
cd "$(dirname "$0")/.." || exit 1
source scripts/common.sh

[ "$(id -u)" -eq 0 ] || fail "run as root: debootstrap and chroot need it"
folder=${1:-build-check}
mkdir -p "$folder" || fail "cannot make $folder"
folder=$(cd "$folder" && pwd)
build_root=$folder/build-root
install_root=$folder/install-root
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
packages=(morvandel-42qx-lv2 morvandel-42qx-vst morvandel-42qx-clap orvek-render orvek-dev)
poly_uri=urn:orvek:Morvandel_42qx_Poly
poly_clap_id=orvek.Morvandel_42qx_Poly
# What the packages may not touch but apt, dpkg and the checks do: left out
# of the before/after comparison of the install root.
volatile='^/(proc|sys|dev|run|tmp|root|check|var/cache|var/lib/apt|var/lib/dpkg|var/log)(/|$)'

# /proc is mounted in a root only while the run needs it, and unmounted
# however the run ends.
mounted=()
unmount_all() {
  local target
  for target in "${mounted[@]}"; do
    umount "$target" 2>/dev/null || umount -l "$target"
  done
  mounted=()
}
trap unmount_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_proc() {
  mount -t proc proc "$1/proc" || return 1
  mounted+=("$1/proc")
}

# in_root ROOT SCRIPT [NAME=VALUE...]: runs a bash script inside a root, with
# a clean environment plus the given variables and no standard input.
in_root() {
  local root=$1 script=$2
  shift 2
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@" /bin/bash -euo pipefail -c "$script" </dev/null
}

# step NAME COMMAND...: runs the command (in this shell, so that what it
# mounts is unmounted at the end) and records its result and seconds.
names=()
results=()
times=()
step() {
  local name=$1 started=$SECONDS status=0
  shift
  echo "=== $name"
  "$@" || status=$?
  names+=("$name")
  times+=($((SECONDS - started)))
  if [ "$status" -eq 0 ]; then results+=(ok); else results+=(FAILED); fi
  return "$status"
}

summary() {
  local i failed=0
  echo
  printf '%-60s %-7s %s\n' step result seconds
  for i in "${!names[@]}"; do
    printf '%-60s %-7s %7s\n' "${names[$i]}" "${results[$i]}" "${times[$i]}"
    [ "${results[$i]}" = ok ] || failed=1
  done
  return "$failed"
}

# Stops after a step that the next ones cannot do without.
stop() {
  summary
  fail "$1"
}

# Fresh roots: the build root from debootstrap, the install root a copy of
# the same clean base.
make_roots() {
  # Nothing may be mounted inside the folders about to be removed.
  if findmnt -rn -o TARGET | grep -q "^$folder/"; then
    echo "something is mounted under $folder; unmount it first"
    return 1
  fi
  rm -rf "$build_root" "$install_root"
  command -v debootstrap >/dev/null || bash scripts/install-deps.sh debootstrap || return 1
  if ! debootstrap --variant=minbase bookworm "$build_root" "$mirror" >"$folder/debootstrap.log" 2>&1; then
    tail -n 20 "$folder/debootstrap.log"
    echo "debootstrap failed (the end of $folder/debootstrap.log is above)"
    return 1
  fi
  cp /etc/resolv.conf "$build_root/etc/resolv.conf" || return 1
  # No terminal for dpkg in a chroot without /dev/pts.
  echo 'Dpkg::Use-Pty "0";' >"$build_root/etc/apt/apt.conf.d/90no-pty" || return 1
  cp -a "$build_root" "$install_root"
}

install_build_deps() {
  bash scripts/copy-source.sh "$build_root/src" || return 1
  mount_proc "$build_root" || return 1
  in_root "$build_root" 'cd /src && source scripts/common.sh &&
    bash scripts/install-deps.sh "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" >/dev/null'
}

build_packages() {
  in_root "$build_root" 'cd /src && scripts/build-packages.sh /src/build-packages'
}

# The five packages (not their debug symbols) and what the checks play.
hand_over() {
  local package
  mkdir -p "$install_root/check" || return 1
  for package in "${packages[@]}"; do
    cp "$build_root"/src/build-packages/"${package}"_*.deb "$install_root/check/" || return 1
  done
  cp scripts/demo/chords.mid "$install_root/check/" &&
    cp -r examples/stereo_drive "$install_root/check/stereo_drive" &&
    ls "$install_root/check"
}

install_tools() {
  mount_proc "$install_root" || return 1
  in_root "$install_root" 'apt-get update -qq && apt-get install -y -qq $TOOLS >/dev/null' \
    TOOLS="${PACKAGE_CHECK_PACKAGES[*]}"
}

# Every file and folder of the install root outside the volatile ones.
file_list() {
  (cd "$install_root" && find . -xdev -printf '/%P\n') | grep -Ev "$volatile" | sort
}

# The packages installed in the install root.
package_list() {
  in_root "$install_root" "dpkg-query -W -f '\${db:Status-Abbrev} \${Package}\n' | awk '/^ii/ { print \$2 }' | sort"
}

install_packages() {
  in_root "$install_root" 'cd /check
    if ! apt install -y ./*.deb >apt-install.log 2>&1; then
      tail -n 20 apt-install.log
      echo "apt install ./*.deb failed (the end of its output is above)"
      exit 1
    fi
    grep "newly installed" apt-install.log
    [ -f /usr/share/man/man1/orvek-render.1.gz ] || { echo "no manual page of orvek-render"; exit 1; }
    for package in $PACKAGES; do dpkg -L "$package"; done | grep -vx "/\\." | sort -u > package-files
    echo "$(wc -l < package-files) paths in the five packages"' PACKAGES="${packages[*]}"
}

lv2ls_lists_both() {
  in_root "$install_root" 'listed=$(lv2ls); echo "$listed"
    for uri in urn:orvek:Morvandel_42qx urn:orvek:Morvandel_42qx_Poly; do
      grep -qx "$uri" <<<"$listed" || { echo "lv2ls does not list $uri"; exit 1; }
    done'
}

# Both CLAP files where hosts look for them, and found there by their ids.
clap_ids_found() {
  in_root "$install_root" 'for id in orvek.Morvandel_42qx orvek.Morvandel_42qx_Poly; do
      listed=$(orvek-render --clap "$id" --list) || { echo "orvek-render --clap $id failed"; exit 1; }
      grep -E "^module: +/usr/lib/clap/" <<<"$listed" || { echo "$id is not found in /usr/lib/clap"; exit 1; }
      grep -E "^format: +CLAP$" <<<"$listed" || { echo "$id is not listed as a CLAP plug-in"; exit 1; }
    done'
}

# lv2info prints the presets' labels, indented, after "Presets:" up to a
# blank line; they are kept for the render step.
lv2info_lists_presets() {
  in_root "$install_root" 'lv2info "$URI" > /check/lv2info.txt || { echo "lv2info $URI failed"; exit 1; }
    awk '\''/^\tPresets:/ { listing = 1; next } listing && /^$/ { exit }
      listing { sub(/^[ \t]+/, ""); print }'\'' /check/lv2info.txt > /check/presets.txt
    count=$(wc -l < /check/presets.txt)
    cat /check/presets.txt
    if [ "$count" -lt 16 ]; then
      echo "lv2info lists $count presets for $URI, not the 16 or more factory sounds:"
      echo "the factory sounds are not in the installed bundle (orvek_add_plugin PRESETS)"
      exit 1
    fi
    echo "$count presets"' URI=$poly_uri
}

render_preset() {
  in_root "$install_root" 'name=$(head -n 1 /check/presets.txt)
    if [ -z "$name" ]; then
      echo "no factory sound to render: lv2info listed no preset for $URI"
      exit 1
    fi
    cd /check
    orvek-render -q --lv2 "$URI" --preset "$name" --midi chords.mid -f float out.wav ||
      { echo "orvek-render --lv2 $URI --preset \"$name\" failed"; exit 1; }
    [ -s out.wav ] || { echo "orvek-render wrote no out.wav"; exit 1; }
    orvek-render -q --clap "$CLAP_ID" --preset "$name" --midi chords.mid -f float out-clap.wav ||
      { echo "orvek-render --clap $CLAP_ID --preset \"$name\" failed"; exit 1; }
    cmp out.wav out-clap.wav || { echo "the factory sound \"$name\" differs as LV2 and as CLAP"; exit 1; }
    echo "\"$name\" as LV2 and as CLAP: the same samples"' URI=$poly_uri CLAP_ID=$poly_clap_id
}

build_example() {
  in_root "$install_root" 'cd /check
    cmake -S stereo_drive -B stereo_drive-build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build stereo_drive-build -j"$(nproc)" >/dev/null
    for plugin in StereoDrive.so StereoDrive.lv2 StereoDrive.clap; do
      orvek-render --module stereo_drive-build/$plugin --list | head -n 3
    done'
}

# The three installed formats of the polyphonic edition play the chords to
# the same samples.
render_installed() {
  in_root "$install_root" 'cd /check
    orvek-render -q --module /usr/lib/vst/Morvandel_42qx_Poly.so --midi chords.mid -f float vst.wav
    orvek-render -q --lv2 "$URI" --midi chords.mid -f float lv2.wav
    orvek-render -q --clap "$CLAP_ID" --midi chords.mid -f float clap.wav
    cmp vst.wav lv2.wav || { echo "the installed VST module and LV2 bundle differ"; exit 1; }
    cmp vst.wav clap.wav || { echo "the installed VST module and CLAP plug-in differ"; exit 1; }
    echo "vst.wav, lv2.wav and clap.wav: $(stat -c %s vst.wav) bytes each, the same"' URI=$poly_uri \
    CLAP_ID=$poly_clap_id
}

purge_packages() {
  in_root "$install_root" 'apt-get purge -y -qq --autoremove $PACKAGES >/dev/null' PACKAGES="${packages[*]}"
}

# No file of the packages is left, and the root holds exactly what it held
# before they were installed. Packages that their dependencies recommend
# (ca-certificates, manpages...) stay after the purge when a package of the
# base suggests them, as apt's autoremove keeps such packages; they are
# purged here before the comparison.
nothing_left() {
  local left kept package
  kept=$(comm -13 "$folder/packages-before" <(package_list))
  for package in "${packages[@]}"; do
    if grep -qx "$package" <<<"$kept"; then
      echo "$package is still installed"
      return 1
    fi
  done
  if [ -n "$kept" ]; then
    echo "kept by apt as suggested or recommended by the base, purged now:" $kept
    in_root "$install_root" 'apt-get purge -y -qq $KEPT >/dev/null' KEPT="$kept" || return 1
  fi
  file_list >"$folder/files-after"
  left=$(while IFS= read -r path; do
    [ -e "$install_root$path" ] && ! grep -qxF "$path" "$folder/files-before" && echo "$path"
  done <"$install_root/check/package-files")
  if [ -n "$left" ]; then
    echo "files of the packages left after the purge:"
    echo "$left"
    return 1
  fi
  if ! diff "$folder/files-before" "$folder/files-after"; then
    echo "the install root differs from before the install (< before, > after)"
    return 1
  fi
  echo "$(wc -l <"$install_root/check/package-files") paths of the packages gone; the root is as before"
}

step "make clean Debian 12 roots (debootstrap minbase)" make_roots || stop "no Debian root"
step "install the build dependencies (build root)" install_build_deps || stop "no build dependencies"
step "build the five packages and lintian them (build root)" build_packages ||
  stop "the packages did not build, or lintian found errors or warnings"
step "copy the packages into the install root" hand_over || stop "cannot copy the packages"
step "install lilv-utils (lv2ls, lv2info) in the install root" install_tools || stop "cannot install the test tools"
file_list >"$folder/files-before"
package_list >"$folder/packages-before"
step "apt install ./*.deb" install_packages || stop "the packages did not install"
step "lv2ls lists both URIs" lv2ls_lists_both
step "orvek-render finds both CLAP ids in /usr/lib/clap" clap_ids_found
step "orvek-render plays the VST, LV2 and CLAP editions alike" render_installed
step "lv2info lists the factory sounds as presets" lv2info_lists_presets
step "orvek-render --preset NAME renders (LV2, CLAP)" render_preset
step "the kit example builds against the installed orvek-dev" build_example
step "apt purge the five packages" purge_packages
step "no file of theirs is left" nothing_left
unmount_all
summary || fail "some checks failed (above)"
echo "all checks passed"
