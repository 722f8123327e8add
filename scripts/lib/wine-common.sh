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

# kw_map_drive X IMAGE: drive X: of $WINEPREFIX shows IMAGE as a volume. The image must sit in the
# drive's own folder for Wine to report its file system, so the folder holds a link to it.
kw_map_drive() {
  local letter image dir
  letter=$(printf '%s' "$1" | tr 'A-Z' 'a-z')
  image=$(realpath -e "$2" 2>/dev/null) || { echo "cannot map $1: no such image or device: $2" >&2; return 1; }
  [ -r "$image" ] || { echo "cannot map $1: $image is not readable" >&2; return 1; }
  dir="$WINEPREFIX/kw-drives/$letter"
  mkdir -p "$dir"
  if [ -b "$image" ]; then
    ln -sfn "$image" "$WINEPREFIX/dosdevices/$letter::"
  else
    rm -f "$dir/volume.img"
    ln "$image" "$dir/volume.img" 2>/dev/null || cp "$image" "$dir/volume.img"
    ln -sfn "$dir/volume.img" "$WINEPREFIX/dosdevices/$letter::"
  fi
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
