# Shared by the build scripts: the packages every build needs and a helper
# that stops with a clear message.
# libsmf, cairo, lilv, libebur128 and nlohmann-json: the command-line host
# reads MIDI files, draws the picture of a render, hosts LV2 plug-ins,
# measures loudness and writes its JSON summary; lv2-dev: the LV2 edition's
# headers.
BUILD_PACKAGES=(g++ cmake make pkg-config libboost-dev libsndfile1-dev libsmf-dev libcairo2-dev libx11-dev lv2-dev
  liblilv-dev libebur128-dev nlohmann-json3-dev)
# sord_validate and lv2info check the LV2 edition; lv2file runs the example
# effect over a sound file; Xvfb is the X server the windows open on.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev lilv-utils sordi lv2file xvfb)
# clang with its sanitizer and libFuzzer runtimes, for the fuzz targets.
RELIABILITY_PACKAGES=(clang libclang-rt-14-dev)
# The hosts the workstation tests drive: Ardour, GStreamer's LV2 elements
# with its command-line tools, Qtractor, whose plug-in scanner reads the
# CLAP files, and jalv on JACK's dummy back end, which loads saved LV2
# presets; each test is skipped without its host.
WORKSTATION_PACKAGES=(ardour gstreamer1.0-tools gstreamer1.0-plugins-bad qtractor jalv jackd2)
# The Debian packages' build (scripts/build-packages.sh): the build itself
# (BUILD_PACKAGES less g++ and make, which build-essential brings, are the
# Build-Depends of debian/control) and lintian's check of the packages.
PACKAGING_PACKAGES=(build-essential debhelper dpkg-dev lintian)
# lv2ls and lv2info, for the check of the installed packages
# (scripts/check-packages.sh).
PACKAGE_CHECK_PACKAGES=(lilv-utils)

fail() {
  echo "error: $*" >&2
  exit 1
}
