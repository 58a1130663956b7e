#!/bin/sh
# What a host reads of one plug-in: lv2info's listing and the Turtle it
# writes of the plug-in (-p) must together hold every pattern (grep -E, each
# within one line), and none of those written "!pattern". Prints the first
# pattern that fails, and the whole text.
# usage: shows_for_hosts.sh LV2INFO LV2_PATH URI SCRATCH_FILE PATTERN...
lv2info=$1 path=$2 uri=$3 scratch=$4
shift 4
rm -f "$scratch"
text=$(LV2_PATH=$path "$lv2info" "$uri" 2>&1 && LV2_PATH=$path "$lv2info" -p "$scratch" "$uri" 2>&1 &&
  cat "$scratch")
status=$?
rm -f "$scratch"
[ $status -eq 0 ] || { echo "lv2info failed:"; echo "$text"; exit 1; }
for pattern in "$@"; do
  case $pattern in
    !*) printf '%s\n' "$text" | grep -Eq -- "${pattern#!}" && found=unwanted || found=yes ;;
    *) printf '%s\n' "$text" | grep -Eq -- "$pattern" && found=yes || found=missing ;;
  esac
  if [ $found != yes ]; then
    echo "$found: $pattern"
    printf '%s\n' "$text"
    exit 1
  fi
done
echo "all $# found"
