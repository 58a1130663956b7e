# Shared by the build scripts: the packages every build needs and a helper
# that stops with a clear message.
BUILD_PACKAGES=(g++ cmake make pkg-config libboost-dev libsndfile1-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev)

fail() {
  echo "error: $*" >&2
  exit 1
}
