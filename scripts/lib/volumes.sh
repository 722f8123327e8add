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
