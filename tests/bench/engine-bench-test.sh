#!/usr/bin/env bash
# engine-bench tells by its exit code what it could do: 2 with the engine's error line for a
# volume it cannot scan, 1 when files could not be recovered, 0 with every file recovered.
set -euo pipefail
bench=${1:?usage: engine-bench-test.sh ENGINE_BENCH}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the bench; sets code, out and err.
run() {
  code=0
  "$bench" "$@" >"$work/out" 2>"$work/err" || code=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

truncate -s 1M "$work/zero.img"
run "$work/zero.img"
[ "$code" = 2 ] || fail "a zeroed image exits $code, not 2"
grep -qi "Couldn.t scan disk \[-e-\]" <<<"$err" || fail "no error line for the zeroed image: $err"

# One deleted file of 5000 bytes on a small FAT16 volume.
truncate -s 8M "$work/fat.img"
mkfs.fat -F 16 -s 1 "$work/fat.img" >/dev/null
head -c 5000 /dev/urandom >"$work/gone.bin"
mcopy -i "$work/fat.img" "$work/gone.bin" ::/GONE.BIN
mdel -i "$work/fat.img" ::/GONE.BIN

run "$work/fat.img"
[ "$code" = 0 ] || fail "a good image exits $code: $err"
grep -q "files=1 " <<<"$out" || fail "the deleted file is not found: $out"
grep -Eq " cold_bytes_per_entry=[0-9]+ .* warm_bytes_per_entry=[0-9]+$" <<<"$out" || fail "no cold and warm figures: $out"

run --recover "$work/out-dir" "$work/fat.img"
[ "$code" = 0 ] || fail "a whole recovery exits $code: $err"
grep -q "bytes=5000 " <<<"$out" || fail "the recovered bytes are not the file's: $out"
cmp -s "$work/gone.bin" "$(find "$work/out-dir" -type f)" || fail "the recovered file differs"
[ "$(ls -A "$work/out-dir")" = E ] || fail "the warm run's scratch folder is left: $(ls -A "$work/out-dir")"

# A long name outside ASCII is written in UTF-8 (the first character of a deleted name is "$"),
# and the root is listed as E:\.
truncate -s 8M "$work/names.img"
mkfs.fat -F 16 -s 1 "$work/names.img" >/dev/null
LANG=C.UTF-8 mcopy -i "$work/names.img" "$work/gone.bin" "::/Café au lait.bin"
LANG=C.UTF-8 mdel -i "$work/names.img" "::/Café au lait.bin"
run --list "$work/names.json" --recover "$work/names-dir" "$work/names.img"
[ "$code" = 0 ] || fail "recovering a long name exits $code: $err"
[ -f "$work/names-dir/E/\$afé au lait.bin" ] || fail "no UTF-8 name: $(find "$work/names-dir" -type f | od -c | head -3)"
grep -qF '{"path": "E:\\", ' "$work/names.json" || fail "the root is not listed as E:\\: $(head -1 "$work/names.json")"
grep -qF '"path": "E:\\$afé au lait.bin"' "$work/names.json" || fail "the list's name is not UTF-8: $(cat "$work/names.json")"

# A volume cut short (its boot sector claims 8 MiB, the image holds 4): exit 2 with the error
# line, and what was found is still listed and recovered.
cp "$work/fat.img" "$work/cut.img"
truncate -s 4M "$work/cut.img"
run --list "$work/cut.json" --recover "$work/cut-dir" "$work/cut.img"
[ "$code" = 2 ] || fail "a volume cut short exits $code, not 2"
grep -q "could not be read whole, 1 file(s) found on it" <<<"$err" || fail "no line for the cut volume: $err"
grep -qF '"path": "E:\\$ONE.BIN"' "$work/cut.json" || fail "the found file is not listed: $(cat "$work/cut.json" 2>&1)"
cmp -s "$work/gone.bin" "$work/cut-dir/E/\$ONE.BIN" || fail "the found file is not recovered: $(find "$work/cut-dir" 2>&1)"

# A target folder that cannot be made: nothing is recovered.
touch "$work/a-file"
run --recover "$work/a-file/below" "$work/fat.img"
[ "$code" = 1 ] || fail "a recovery that made no file exits $code, not 1"
echo "ok"
