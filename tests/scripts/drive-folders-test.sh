#!/usr/bin/env bash
# An image drive's folder under wine-session: a mount that shows the image read-only beside files
# written there and reports the image volume's clusters, unmounted when the session ends, also
# when its command fails;
# with KW_NO_FUSE=1 a plain folder holding a hard link to the image, bound read-only where it
# lies, and no mount of the folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -c /dev/fuse ] && command -v fusermount3 >/dev/null || { echo "SKIP: no FUSE on this machine"; exit 77; }
source "$root/scripts/lib/volumes.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# 1.44 MB FAT12: 2847 clusters of 512 bytes, 3 of them taken by a file.
kw_fat_volume "$work/floppy.img" 12 1440 FLOPPY
kw_data "$work/file" 1500 file
mcopy -i "$work/floppy.img" "$work/file" ::/FILE.BIN

inside='echo "$WINEPREFIX" > "$OUT/prefix"; echo "$KW_DRIVE_FOLDERS" > "$OUT/kind"
  grep -F " $WINEPREFIX/kw-drives/g " /proc/self/mounts > "$OUT/mounts" || true
  stat -f -c "%S %b %f" "$WINEPREFIX/dosdevices/g:/" > "$OUT/figures"
  cmp "$WINEPREFIX/dosdevices/g::" "$OUT/floppy.img" && echo same > "$OUT/content"
  (echo x > "$WINEPREFIX/dosdevices/g:/volume.img") 2>/dev/null || echo refused > "$OUT/image-write"
  echo note > "$WINEPREFIX/dosdevices/g:/note.txt"
  ls "$WINEPREFIX/dosdevices/g:/" > "$OUT/listing"; exit "$RC"'

set +e
OUT=$work RC=3 KW_NO_FUSE=0 "$root/scripts/wine-session" --drive G="$work/floppy.img" -- bash -c "$inside"; rc=$?
set -e
[ $rc -eq 3 ] || fail "the session's exit status is its command's: $rc"
[ "$(cat "$work/kind")" = fuse ] || fail "drive folders: $(cat "$work/kind")"
grep -q "fuse.kw-drivefs" "$work/mounts" || fail "not mounted: $(cat "$work/mounts")"
[ "$(cat "$work/image-write" 2>/dev/null)" = refused ] || fail "the image took a write"
[ "$(cat "$work/figures")" = "512 2847 2844" ] || fail "figures: $(cat "$work/figures")"
[ "$(cat "$work/content" 2>/dev/null)" = same ] || fail "raw reads do not see the image"
[ "$(cat "$work/listing")" = "$(printf 'note.txt\nvolume.img')" ] || fail "the folder holds: $(cat "$work/listing")"
! grep -qF "$(cat "$work/prefix")" /proc/self/mounts || fail "a mount was left behind"
[ ! -e "$(cat "$work/prefix")" ] || fail "the prefix was left behind"

rm -f "$work/mounts" "$work/content" "$work/image-write"
OUT=$work RC=0 KW_NO_FUSE=1 "$root/scripts/wine-session" --drive G="$work/floppy.img" -- bash -c "$inside" ||
  fail "a session without FUSE failed"
[ "$(cat "$work/kind")" = links ] || fail "without FUSE, drive folders: $(cat "$work/kind")"
[ ! -s "$work/mounts" ] || fail "mounted without FUSE: $(cat "$work/mounts")"
[ "$(cat "$work/content" 2>/dev/null)" = same ] || fail "without FUSE, raw reads do not see the image"
[ "$(cat "$work/image-write" 2>/dev/null)" = refused ] || fail "without FUSE the image took a write"
[ "$(cat "$work/listing")" = "$(printf 'note.txt\nvolume.img')" ] || fail "without FUSE the folder holds: $(cat "$work/listing")"
! grep -qF "$(cat "$work/prefix")" /proc/self/mounts || fail "without FUSE a mount was left behind"
