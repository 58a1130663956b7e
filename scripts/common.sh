# Shared by the build scripts: the packages every build needs and a helper
# that stops with a clear message.
# libsmf, cairo, lilv, libebur128 and nlohmann-json: the command-line host
# reads MIDI files, draws the picture of a render, hosts LV2 plug-ins,
# measures loudness and writes its JSON summary; lv2-dev: the LV2 edition's
# headers.
BUILD_PACKAGES=(g++ cmake make pkg-config libboost-dev libsndfile1-dev libsmf-dev libcairo2-dev lv2-dev
  liblilv-dev libebur128-dev nlohmann-json3-dev)
# sord_validate and lv2info check the LV2 edition.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev lilv-utils sordi)
# clang with its sanitizer and libFuzzer runtimes, for the fuzz targets.
RELIABILITY_PACKAGES=(clang libclang-rt-14-dev)
# The workstation the Ardour test drives; the test is skipped without it.
WORKSTATION_PACKAGES=(ardour)

fail() {
  echo "error: $*" >&2
  exit 1
}
