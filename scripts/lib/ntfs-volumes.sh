# Builders of NTFS volume images with mkntfs and an ntfs-3g FUSE mount. Sourced by
# make-test-volumes and make-ntfs-test-volume. Every mount is undone before a builder returns,
# so the image is complete when anything reads it.

# kw_ntfs_usable: true when ntfs-3g can mount here (FUSE device present and allowed).
kw_ntfs_usable() {
  command -v mkntfs >/dev/null && command -v ntfs-3g >/dev/null && [ -c /dev/fuse ] || return 1
  local tmp rc=0
  tmp=$(mktemp -d)
  truncate -s 8M "$tmp/probe.img"
  mkntfs -F -Q -q -T "$tmp/probe.img" >/dev/null 2>&1 || rc=1
  mkdir "$tmp/mnt"
  if [ $rc -eq 0 ] && ntfs-3g "$tmp/probe.img" "$tmp/mnt" >/dev/null 2>&1; then
    kw_ntfs_umount "$tmp/mnt" "$tmp/probe.img" || rc=1
  else
    rc=1
  fi
  rm -rf "$tmp"
  return $rc
}

# kw_ntfs_volume IMAGE SIZE_KIB LABEL [mkntfs options...]: a fresh volume in an image file.
kw_ntfs_volume() {
  local image=$1 kib=$2 label=$3; shift 3
  rm -f "$image"
  truncate -s "${kib}K" "$image"
  mkntfs -F -Q -q -T -L "$label" "$@" "$image" >/dev/null 2>&1
}

# kw_ntfs_mount IMAGE DIR: mounted with streams named "file:stream".
kw_ntfs_mount() {
  mkdir -p "$2"
  ntfs-3g -o streams_interface=windows "$1" "$2"
}

# kw_ntfs_umount DIR [IMAGE]: unmounts, and waits until the file system process has let go of
# the image, so that everything it wrote is in the image.
kw_ntfs_umount() {
  local i
  fusermount -u "$1" || return 1
  for i in $(seq 100); do
    if ! mountpoint -q "$1" && { [ -z "${2:-}" ] || ! fuser -s "$2" 2>/dev/null; }; then return 0; fi
    sleep 0.1
  done
  echo "kw_ntfs_umount: $1 is still in use" >&2
  return 1
}

# kw_ntfs_fill_demo IMAGE ORIGINALS: the test tree. Files of every kind are written, some of
# them deleted; a copy of each deleted file (and of each of its named streams, as
# "name;stream") stays under ORIGINALS with the same path, for byte-exact comparison.
kw_ntfs_fill_demo() {
  local image=$1 originals=$2 mnt compress=yes
  mnt=$(mktemp -d)
  # Volumes with clusters over 4 KiB cannot hold compressed files.
  [ "$(kw_ntfs_cluster_size "$image")" -le 4096 ] || compress=no
  rm -rf "$originals"
  mkdir -p "$originals"
  kw_ntfs_mount "$image" "$mnt" || { rmdir "$mnt"; return 1; }
  if ! python3 - "$mnt" "$originals" "$compress" <<'PY'
import os, random, shutil, subprocess, sys
root, originals, compress = sys.argv[1], sys.argv[2], sys.argv[3] == "yes"
rng = random.Random(2026)

def data(size):
    return rng.randbytes(size)

def text(size):
    words = [b"recovery", b"cluster", b"volume", b"record", b"stream", b"folder", b"deleted", b"kestrel"]
    out = bytearray()
    while len(out) < size:
        out += b" ".join(rng.choice(words) for _ in range(12)) + b"\n"
    return bytes(out[:size])

def write(path, body):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(body)

def keep(path, body=None, streams=()):
    # The original of a file that will be deleted.
    dest = os.path.join(originals, path)
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    shutil.copyfile(os.path.join(root, path), dest)
    for name in streams:
        shutil.copyfile(os.path.join(root, path) + ":" + name, dest + ";" + name)

deleted = []
def make(path, body, streams=None):
    write(path, body)
    for name, value in (streams or {}).items():
        with open(os.path.join(root, path) + ":" + name, "wb") as f:
            f.write(value)
    keep(path, streams=(streams or {}).keys())
    deleted.append(path)

# Live files and folders: never reported.
write("keep.txt", text(3000))
write("Kept folder/inside.txt", data(9000))
os.makedirs(os.path.join(root, "Live folder"), exist_ok=True)

make("resident.txt", text(400))
make("plain.bin", data(150000))
make("R\u00e9sum\u00e9 2026.txt", text(1200))
make("Live folder/gone.txt", data(9000))
make("Docs/report.doc", data(70000))
make("Docs/Old/letter.txt", text(5000))
make("streams.txt", text(2000), {"alt": text(100), "big": data(60000)})
make("empty.txt", b"")

# Fragmented: each piece appended after a filler took the next clusters.
frag = os.path.join(root, "frag.bin")
for i in range(10):
    with open(frag, "ab") as f:
        f.write(data(10000))
    write("fillers/filler%d" % i, data(4096))
keep("frag.bin")
deleted.append("frag.bin")

# Sparse: holes left by seeking past the end.
with open(os.path.join(root, "sparse.bin"), "wb") as f:
    f.write(data(5000))
    f.seek(300000)
    f.write(data(7000))
    f.seek(1000000)
    f.write(b"end")
keep("sparse.bin")
deleted.append("sparse.bin")

# An attribute list: hard links with long names overflow the base record. A few links give a
# list inside the record; many give a list in clusters of its own.
os.makedirs(os.path.join(root, "links"))
for path, links in (("few links.bin", 3), ("many links.bin", 40)):
    make(path, data(50000))
    for i in range(links):
        os.link(os.path.join(root, path), os.path.join(root, "links", path[:4] + "%02d_" % i + "x" * 200))

if compress:
    os.makedirs(os.path.join(root, "comp"))
    subprocess.run(["setfattr", "-n", "system.ntfs_attrib_be", "-v", "0x00000800", os.path.join(root, "comp")],
                   check=True)
    make("comp/text.txt", text(300000))
    make("comp/random.bin", data(70000))
    make("comp/mixed.bin", data(6000) + bytes(100000) + text(50000) + data(3))
    make("comp/small.txt", text(5000))

# Deleted at the end, so that no cluster of a deleted file is written again. The extra links go
# first: a record keeps the name it was deleted under last.
shutil.rmtree(os.path.join(root, "links"))
for path in deleted:
    os.remove(os.path.join(root, path))
shutil.rmtree(os.path.join(root, "Docs"))
PY
  then
    kw_ntfs_umount "$mnt" "$image"
    rmdir "$mnt"
    return 1
  fi
  kw_ntfs_umount "$mnt" "$image" && rmdir "$mnt"
}

# kw_ntfs_cluster_size IMAGE: bytes per cluster from the boot sector.
kw_ntfs_cluster_size() {
  python3 - "$1" <<'PY'
import struct, sys
boot = open(sys.argv[1], "rb").read(512)
bps, spc = struct.unpack_from("<HB", boot, 11)
print(bps * (spc if spc <= 0x80 else 1 << (256 - spc)))
PY
}
