# Shared by wine-session and run: the prefix template, drive mapping and a private Xvfb.
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
KW_CACHE=${KW_CACHE:-$HOME/.cache/kestrowin}
KW_WINE_TEMPLATE=$KW_CACHE/wine-template-win32
KW_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Makes the template prefix once per machine (about 15 s); later prefixes are copies of it.
kw_wine_template() {
  mkdir -p "$KW_CACHE"
  exec 9>"$KW_CACHE/wine-template.lock"
  flock 9
  if [ "$(cat "$KW_WINE_TEMPLATE/.wine-version" 2>/dev/null)" != "$(wine --version)" ]; then
    local t="$KW_WINE_TEMPLATE.tmp.$$"
    rm -rf "$t"; mkdir -p "$t"
    WINEPREFIX="$t" DISPLAY= wineboot -i >/dev/null 2>&1
    # No window manager under Xvfb: unmanaged windows avoid a 2 s wait per hidden window.
    WINEPREFIX="$t" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    # Debian's wine uses its own fonts (Tahoma, Marlett...) only when they are in the prefix.
    cp /usr/share/wine/fonts/* "$t/drive_c/windows/Fonts/"
    # A resident hidden window keeps the desktop process up between test processes.
    printf '%s\n' '#include <windows.h>' \
      'int main(void){CreateWindowA("STATIC","",0,0,0,1,1,0,0,0,0);MSG m;' \
      'while(GetMessageA(&m,0,0,0)>0)DispatchMessageA(&m);return 0;}' > "$t/keeper.c"
    i686-w64-mingw32-gcc -O2 -s "$t/keeper.c" -o "$t/drive_c/keeper.exe"
    WINEPREFIX="$t" wineserver -k 2>/dev/null || true; WINEPREFIX="$t" wineserver -w 2>/dev/null || true
    wine --version > "$t/.wine-version"
    rm -rf "$KW_WINE_TEMPLATE"; mv "$t" "$KW_WINE_TEMPLATE"
  fi
  flock -u 9
}

# kw_map_drive X IMAGE: drive X: of $WINEPREFIX shows IMAGE (a volume image or a block device)
# as a volume. Wine reports an image's file system and label only when the image lies inside
# the drive's own folder, so that folder holds it: a mount showing the image (kw_mount_image), or
# else a hard link to it (never a copy: images can be large).
kw_map_drive() {
  local letter image dir
  letter=$(printf '%s' "$1" | tr 'A-Z' 'a-z')
  case "$letter" in [abd-y]) ;; *) echo "cannot map '$1': use a drive letter from D to Y (C: holds Windows, Z: the Linux root)" >&2; return 1 ;; esac
  image=$(realpath -e "$2" 2>/dev/null) || { echo "cannot map $1: no such image or device: $2" >&2; return 1; }
  [ -r "$image" ] || { echo "cannot map $1: $image is not readable (try as root?)" >&2; return 1; }
  rm -f "$WINEPREFIX/dosdevices/$letter:" "$WINEPREFIX/dosdevices/$letter::"
  if [ -b "$image" ]; then
    dir="$WINEPREFIX/kw-drives/$letter"
    mkdir -p "$dir"
  else
    [ -f "$image" ] || { echo "cannot map $1: $image is neither a file nor a block device" >&2; return 1; }
    dir="$WINEPREFIX/kw-drives/$letter"
    kw_unmount_folder "$dir"
    mkdir -p "$dir"; rm -f "$dir/volume.img"
    # A slot image (slot-X.img, scripts/make-test-volumes) is written by the tests through the
    # drive: the mount would show it read-only, so it keeps the plain folder.
    if [[ "$(basename "$image")" != slot-*.img ]] && kw_mount_image "$image" "$dir"; then
      ln -sfn "$dir/volume.img" "$WINEPREFIX/dosdevices/$letter::"
      ln -sfn "$dir" "$WINEPREFIX/dosdevices/$letter:"
      return 0
    fi
    if ! ln "$image" "$dir/volume.img" 2>/dev/null; then
      # Another file system: the drive's folder goes beside the image instead.
      dir="$(dirname "$image")/.kestrowin-drive-$letter"
      mkdir -p "$dir" 2>/dev/null && rm -f "$dir/volume.img" && ln "$image" "$dir/volume.img" 2>/dev/null || {
        echo "warning: $1: cannot link $image into a drive folder; its file system will show as NTFS" >&2
        ln -sfn "$image" "$WINEPREFIX/dosdevices/$letter::"
        ln -sfn "$(dirname "$image")" "$WINEPREFIX/dosdevices/$letter:"
        return 0
      }
    fi
    image="$dir/volume.img"
    # Without the drive file system nothing else keeps a write through the drive from reaching
    # the image (root ignores its permissions): the session's link to it is bound read-only, while
    # the folder around it takes files as the drive file system's does.
    if [ "$dir" = "$WINEPREFIX/kw-drives/$letter" ] && ! kw_read_only_file "$image"; then
      export KW_DRIVE_IMAGES=writable
    fi
  fi
  ln -sfn "$image" "$WINEPREFIX/dosdevices/$letter::"
  ln -sfn "$dir" "$WINEPREFIX/dosdevices/$letter:"
}

# kw_map_slot X: drive X: of $WINEPREFIX is a slot: a plain folder holding an empty volume.img
# of the session's own, that tests write their images into through the drive and read back raw
# through "\\.\X:". Never behind the read-only drive file system, and never another
# session's file.
kw_map_slot() {
  local letter dir
  letter=$(printf '%s' "$1" | tr 'A-Z' 'a-z')
  case "$letter" in [abd-y]) ;; *) echo "cannot make '$1' a slot: use a drive letter from D to Y" >&2; return 1 ;; esac
  dir="$WINEPREFIX/kw-drives/$letter"
  kw_unmount_folder "$dir"
  mkdir -p "$dir"; : > "$dir/volume.img"
  ln -sfn "$dir/volume.img" "$WINEPREFIX/dosdevices/$letter::"
  ln -sfn "$dir" "$WINEPREFIX/dosdevices/$letter:"
}

# Wine answers a drive's free and total space with the figures of the file system that holds the
# drive's folder: for an image that is the host's disk. So the folder is mounted over (FUSE) by one
# that shows the image read-only beside the folder's own files and reports the image's figures. Without FUSE the folder
# stays a plain one holding a hard link, and only the sizes are wrong.
kw_drivefs() {
  local src="$KW_LIB_DIR/kw-drivefs.c" bin
  bin="$KW_CACHE/kw-drivefs-$(sha1sum "$src" | cut -c1-12)"
  if [ ! -x "$bin" ]; then
    mkdir -p "$KW_CACHE"
    gcc -O2 -o "$bin.$$" "$src" $(pkg-config --cflags --libs fuse3 2>/dev/null) 2>/dev/null &&
      mv -f "$bin.$$" "$bin" || { rm -f "$bin.$$"; return 1; }
  fi
  echo "$bin"
}

# kw_mount_image IMAGE FOLDER: 0 when FOLDER is now the image's drive folder (see kw_drivefs).
# KW_DRIVE_FOLDERS tells the programs of the session which it got: "fuse", or "links" once a mount
# failed. KW_NO_FUSE=1 keeps the plain folders.
kw_mount_image() {
  local image=$1 dir=$2 bin figures=() probe
  export KW_DRIVE_FOLDERS=links
  if [ "${KW_NO_FUSE:-}" = 1 ]; then return 1; fi
  if ! bin=$(kw_drivefs) || [ ! -c /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
    [ -n "${KW_FUSE_WARNED:-}" ] ||
      echo "warning: no FUSE here: image drives show the host disk's free and total space" >&2
    KW_FUSE_WARNED=1
    return 1
  fi
  # NTFS: the figures of a read-only ntfs-3g mount of the image (clusters, free clusters).
  if [ "$(dd if="$image" bs=1 skip=3 count=8 status=none 2>/dev/null)" = "NTFS    " ]; then
    probe=$(mktemp -d)
    if ntfs-3g -o ro "$image" "$probe" 2>/dev/null; then
      read -r -a figures < <(stat -f -c '%S %b %f' "$probe")
      fusermount3 -u "$probe"
    fi
    rmdir "$probe"
  fi
  # The daemon keeps no descriptor of the caller's (a lock, a test runner's pipe).
  if ! "$bin" "$image" "$dir" "${figures[@]}" </dev/null >/dev/null 2>&1 8>&- 9>&-; then
    [ -n "${KW_FUSE_WARNED:-}" ] ||
      echo "warning: cannot mount drive folders (FUSE): image drives show the host disk's free and total space" >&2
    KW_FUSE_WARNED=1
    return 1
  fi
  [ -n "${KW_FUSE_WARNED:-}" ] || KW_DRIVE_FOLDERS=fuse
}

# kw_read_only_file FILE: FILE shows read-only to every program from now on, by a read-only bind
# mount over itself; 1 where this machine does not allow the mount.
kw_read_only_file() {
  mount --bind "$1" "$1" 2>/dev/null || return 1
  mount -o remount,bind,ro "$1" 2>/dev/null && return 0
  umount "$1" 2>/dev/null
  return 1
}

# kw_unmount_folder DIR: unmounts a drive folder kw_mount_image mounted, or the read-only bind
# kw_read_only_file made of its image (lazily: a Wine process that still has it open does not
# keep it mounted).
kw_unmount_folder() {
  local path
  path=$(realpath -m "$1")
  if grep -qF " $path fuse.kw-drivefs " /proc/self/mounts 2>/dev/null; then
    fusermount3 -u -z "$1" 2>/dev/null || umount -l "$1" 2>/dev/null || true
  elif grep -qF " $path/volume.img " /proc/self/mounts 2>/dev/null; then
    umount -l "$1/volume.img" 2>/dev/null || true
  fi
}

# kw_unmount_drives: unmounts every drive folder of $WINEPREFIX.
kw_unmount_drives() {
  local dir
  for dir in "$WINEPREFIX"/kw-drives/*; do [ -d "$dir" ] && kw_unmount_folder "$dir"; done
  return 0
}

# kw_start_xvfb FILE: starts Xvfb on the first free display, writes its number to FILE, prints the pid.
kw_start_xvfb() {
  local file=$1
  Xvfb -displayfd 3 -screen 0 "${WINE_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$file" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 200); do [ -s "$file" ] && break; sleep 0.05; done
  [ -s "$file" ] || { echo "Xvfb did not start" >&2; return 1; }
  echo "$pid"
}
