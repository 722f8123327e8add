# Shared by wine-session and run: the prefix template, drive mapping and a private Xvfb.
export WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
KW_CACHE=${KW_CACHE:-$HOME/.cache/kestrowin}
KW_WINE_TEMPLATE=$KW_CACHE/wine-template-win32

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
# the drive's own folder, so that folder holds a hard link to it (never a copy: images can be large).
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
    mkdir -p "$dir"; rm -f "$dir/volume.img"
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
  fi
  ln -sfn "$image" "$WINEPREFIX/dosdevices/$letter::"
  ln -sfn "$dir" "$WINEPREFIX/dosdevices/$letter:"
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
