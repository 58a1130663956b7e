# Shared by the build scripts: the packages every build needs and a helper
# that stops with a clear message.
# libsmf and cairo: the command-line host reads MIDI files and draws the
# picture of a render; lv2-dev: the LV2 edition's headers.
BUILD_PACKAGES=(g++ cmake make pkg-config libboost-dev libsndfile1-dev libsmf-dev libcairo2-dev lv2-dev)
# lilv hosts the LV2 edition in the tests; sord_validate and lv2info check it.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev liblilv-dev lilv-utils sordi)
# clang with its sanitizer and libFuzzer runtimes, for the fuzz targets.
RELIABILITY_PACKAGES=(clang libclang-rt-14-dev)
# The workstation the Ardour test drives; the test is skipped without it.
WORKSTATION_PACKAGES=(ardour)

fail() {
  echo "error: $*" >&2
  exit 1
}
