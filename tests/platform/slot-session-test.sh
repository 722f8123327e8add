#!/usr/bin/env bash
# Usage: slot-session-test.sh fuse|plain BUILD_DIR PLATFORM_TESTS
# A test session as scripts/test makes it, with the drive folders of the kind asked for (FUSE
# mounts, or plain folders as with KW_NO_FUSE=1): in it the slot tests write an image into M: and
# N: and read it back raw through "\\.\M:", and the session's own image drive refuses writes.
set -euo pipefail
kind=$1 build=$2 program=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
case "$kind" in
  fuse)
    source "$root/scripts/lib/ntfs-volumes.sh"
    kw_ntfs_usable || { echo "SKIP: FUSE cannot mount here (/dev/fuse, fusermount3)"; exit 77; }
    export KW_NO_FUSE=0 ;;
  plain) export KW_NO_FUSE=1 ;;
  *) echo "usage: slot-session-test.sh fuse|plain BUILD_DIR PLATFORM_TESTS" >&2; exit 2 ;;
esac
want=$([ "$kind" = fuse ] && echo fuse || echo links)
cd "$build"
"$root/scripts/wine-session" --drive E="$build/volumes/fat16.img" --slot M --slot N -- bash -c '
  [ "$KW_DRIVE_FOLDERS" = "$1" ] || { echo "FAIL: the drive folders are \"$KW_DRIVE_FOLDERS\", not \"$1\""; exit 1; }
  wine "$2" --gtest_filter="SlotDrive.*"' _ "$want" "$program"
