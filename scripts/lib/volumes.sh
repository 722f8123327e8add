# Builders of FAT volume images with mkfs.fat and mtools (no mounting). Sourced by
# make-test-volumes, make-demo-volume and the tests' helpers.
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=0

# kw_data FILE SIZE SEED: SIZE bytes of repeatable, non-repeating data.
kw_data() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys, random
path, size, seed = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(seed)
with open(path, "wb") as f:
    f.write(rng.randbytes(size))
PY
}

# kw_fat_volume IMAGE FATBITS SIZE_KIB LABEL [mkfs.fat options...]
kw_fat_volume() {
  local image=$1 bits=$2 kib=$3 label=$4; shift 4
  rm -f "$image"
  mkfs.fat -C -F "$bits" -n "$label" -i 12345678 --invariant "$@" "$image" "$kib" >/dev/null
}

# kw_fill_demo IMAGE: folders with long names, files written, some of them deleted.
kw_fill_demo() {
  local image=$1 tmp
  tmp=$(mktemp -d)
  kw_data "$tmp/report" 70000 report
  kw_data "$tmp/photo" 150000 photo
  kw_data "$tmp/notes" 1200 notes
  kw_data "$tmp/small" 10 small
  : > "$tmp/empty"
  mmd -i "$image" "::/Documents" "::/Documents/Old Letters" "::/Pictures from the holiday"
  mcopy -i "$image" "$tmp/report" "::/Documents/Quarterly report 2026.doc"
  mcopy -i "$image" "$tmp/notes" "::/Documents/notes.txt"
  mcopy -i "$image" "$tmp/small" "::/Documents/Old Letters/letter to Anna.txt"
  mcopy -i "$image" "$tmp/photo" "::/Pictures from the holiday/beach at sunset.jpg"
  mcopy -i "$image" "$tmp/notes" "::/README.TXT"
  mcopy -i "$image" "$tmp/empty" "::/empty file.txt"
  mcopy -i "$image" "$tmp/photo" "::/Pictures from the holiday/kept.jpg"
  mdel -i "$image" "::/Documents/Quarterly report 2026.doc" "::/Documents/Old Letters/letter to Anna.txt"
  mdel -i "$image" "::/Pictures from the holiday/beach at sunset.jpg" "::/README.TXT" "::/empty file.txt"
  rm -rf "$tmp"
}

# kw_fill_many IMAGE FOLDERS: FOLDERS folders of 100 small files each, every other file
# deleted (50 x FOLDERS deleted files): a volume whose scan takes long enough to watch and stop.
kw_fill_many() {
  local image=$1 folders=$2 tmp
  tmp=$(mktemp -d)
  python3 - "$tmp" "$folders" <<'PY'
import os, sys
root, folders = sys.argv[1], int(sys.argv[2])
for d in range(folders):
    folder = os.path.join(root, "folder%03d" % d)
    os.makedirs(folder)
    for i in range(100):
        name = ("gone%03d.txt" if i % 2 else "kept%03d.txt") % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes([65 + i % 26]) * (100 + i))
PY
  mcopy -s -i "$image" "$tmp"/folder* ::/
  mdel -i "$image" "::/folder*/gone*"
  rm -rf "$tmp"
}

# kw_fat_forget_next_free IMAGE: on FAT32, marks the FSInfo "next free cluster" hint unknown,
# so the next file written takes the lowest free clusters (mtools otherwise allocates after
# the last cluster it handed out, and never reuses a deleted file's clusters).
kw_fat_forget_next_free() {
  local image=$1
  [ "$(dd if="$image" bs=1 skip=512 count=4 2>/dev/null | tr -d '\0')" = "RRaA" ] || return 0
  printf '\xff\xff\xff\xff' | dd of="$image" bs=1 seek=$((512 + 0x1EC)) conv=notrunc 2>/dev/null
}

# kw_fill_fat_cases IMAGE DIR: the FAT scanner's cases. The original contents of every file
# deleted here stay in DIR under the short names below, for byte-exact comparison.
#   root: long names (one with non-ASCII letters), a short 8.3 name, a zero-byte file, a file
#     whose clusters another file took after its deletion (reused -> filler), live files;
#   Documents/Old Letters: a deleted file two live folders down;
#   Nothing deleted here: a live folder with only live files (pruned from the results);
#   Trash (deleted with mdeltree): a deleted file and a deleted folder holding a deleted file.
kw_fill_fat_cases() {
  local image=$1 out=$2
  mkdir -p "$out"
  kw_data "$out/report" 70000 report
  kw_data "$out/menu" 1200 menu
  kw_data "$out/readme" 3000 readme
  : > "$out/empty"
  kw_data "$out/letter" 10 letter
  kw_data "$out/inner" 5000 inner
  kw_data "$out/deep" 777 deep
  kw_data "$out/reused" 8192 reused
  kw_data "$out/filler" 8192 filler
  kw_data "$out/kept" 4000 kept
  mmd -i "$image" ::/Documents "::/Documents/Old Letters" "::/Nothing deleted here" ::/Trash ::/Trash/deeper
  LC_ALL=C.UTF-8 mcopy -i "$image" "$out/menu" "::/Café menü long name.txt"
  mcopy -i "$image" "$out/report" "::/Quarterly report 2026.doc"
  mcopy -i "$image" "$out/readme" ::/README.TXT
  mcopy -i "$image" "$out/empty" "::/empty file.txt"
  mcopy -i "$image" "$out/kept" ::/kept.bin
  mcopy -i "$image" "$out/letter" "::/Documents/Old Letters/letter to Anna.txt"
  mcopy -i "$image" "$out/kept" "::/Nothing deleted here/kept too.bin"
  mcopy -i "$image" "$out/inner" "::/Trash/inner file.bin"
  mcopy -i "$image" "$out/deep" ::/Trash/deeper/deep.txt
  mcopy -i "$image" "$out/reused" ::/reused.bin
  mcopy -i "$image" "$out/kept" ::/after.bin
  # Deleted first and written over while its clusters are the only free ones below the rest.
  mdel -i "$image" ::/reused.bin
  kw_fat_forget_next_free "$image"
  mcopy -i "$image" "$out/filler" ::/Documents/filler.bin
  LC_ALL=C.UTF-8 mdel -i "$image" "::/Café menü long name.txt"
  mdel -i "$image" "::/Quarterly report 2026.doc" ::/README.TXT "::/empty file.txt" \
    "::/Documents/Old Letters/letter to Anna.txt"
  mdeltree -i "$image" ::/Trash
}

# kw_fill_hostile_names IMAGE DIR: long names no tool writes, as damaged or crafted media may
# hold them. Live folders named "..", ".", "a/b", "a\b", "CON", "x:y" and one with control
# characters each hold a deleted file; the root holds deleted files named "x:y.txt", "a/b.txt",
# one with a control character, "a..." and "z|?*<>". The names are written under placeholders
# with mtools, then the placeholders' long-name entries are rewritten in place (one entry of 13
# characters each; the short names and their checksums stay). The originals stay in DIR.
kw_fill_hostile_names() {
  local image=$1 out=$2 i
  mkdir -p "$out"
  # Everything is written before anything is deleted, so no deleted entry or cluster is reused.
  for i in 1 2 3 4 5 6 7; do
    kw_data "$out/dir$i" $((1000 + i)) "hostile dir $i"
    mmd -i "$image" "::/hostiledir0$i"
    mcopy -i "$image" "$out/dir$i" "::/hostiledir0$i/f$i.bin"
  done
  for i in 1 2 3 4 5; do
    kw_data "$out/file$i" $((2000 + i)) "hostile file $i"
    mcopy -i "$image" "$out/file$i" "::/hostilefile$i"
  done
  for i in 1 2 3 4 5 6 7; do mdel -i "$image" "::/hostiledir0$i/f$i.bin"; done
  for i in 1 2 3 4 5; do mdel -i "$image" "::/hostilefile$i"; done
  python3 - "$image" <<'PY'
import sys
names = {
    "hostiledir01": "..", "hostiledir02": "a/b", "hostiledir03": "CON", "hostiledir04": "x:y",
    "hostiledir05": "c\x01tl\x1f", "hostiledir06": "a\\b", "hostiledir07": ".",
    "hostilefile1": "x:y.txt", "hostilefile2": "a/b.txt", "hostilefile3": "q\x02.txt",
    "hostilefile4": "a...", "hostilefile5": "z|?*<>",
}
SPANS = [(1, 5), (14, 6), (28, 2)]  # where a long-name entry keeps its 13 UTF-16 characters
data = bytearray(open(sys.argv[1], "rb").read())
def chars(slot):
    return [data[slot + at + 2 * k] | data[slot + at + 2 * k + 1] << 8 for at, n in SPANS for k in range(n)]
found = set()
for slot in range(0, len(data) - 31, 32):
    if data[slot + 11] != 0x0F:
        continue
    text = "".join(chr(c) for c in chars(slot)).split("\0")[0]
    if text not in names:
        continue
    new = [ord(c) for c in names[text]]
    new = (new + [0] + [0xFFFF] * 13)[:13]
    k = 0
    for at, n in SPANS:
        for j in range(n):
            data[slot + at + 2 * j] = new[k] & 0xFF
            data[slot + at + 2 * j + 1] = new[k] >> 8
            k += 1
    found.add(text)
missing = set(names) - found
if missing:
    sys.exit("kw_fill_hostile_names: no long-name entry for %s" % sorted(missing))
open(sys.argv[1], "wb").write(data)
PY
}
