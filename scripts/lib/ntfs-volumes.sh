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
    # The mount worked, so FUSE is there; a probe that cannot be unmounted is detached instead
    # of being taken for a machine without FUSE.
    kw_ntfs_umount "$tmp/mnt" "$tmp/probe.img" 2>/dev/null || fusermount -uz "$tmp/mnt"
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
# Any process whose path walk passes through the mount (another test's clean-up of /tmp, say)
# holds it for that moment, and fusermount then fails with "Device or resource busy": seen when
# several test runs share a machine. Such an unmount is tried again for up to 10 s.
kw_ntfs_umount() {
  local i
  for i in $(seq 100); do
    fusermount -u "$1" 2>/dev/null && break
    mountpoint -q "$1" || break
    [ "$i" -lt 100 ] || { fusermount -u "$1"; return 1; }
    sleep 0.1
  done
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
  local image=$1 originals=$2 mnt cluster
  mnt=$(mktemp -d)
  cluster=$(kw_ntfs_cluster_size "$image")
  rm -rf "$originals"
  mkdir -p "$originals"
  kw_ntfs_mount "$image" "$mnt" || { rmdir "$mnt"; return 1; }
  if ! python3 - "$mnt" "$originals" "$cluster" <<'PY'
import os, random, shutil, subprocess, sys
root, originals, cluster = sys.argv[1], sys.argv[2], int(sys.argv[3])
compress = cluster <= 4096  # larger clusters cannot hold compressed files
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

# Files with attribute lists. ntfs-3g wipes a file's extension records when it deletes it, so
# these are deleted afterwards, the way Windows deletes (kw_ntfs_delete_raw): so many fragments
# that the runs overflow into extension records, a few long-named hard links (a list inside the
# record), and so many of them that the list itself needs clusters.
piece = max(cluster, 4096)
scattered = os.path.join(root, "scattered.bin")
for i in range(200):
    with open(scattered, "ab") as f:
        f.write(data(piece))
    write("fillers/s%03d" % i, data(piece))
keep("scattered.bin")
os.makedirs(os.path.join(root, "links"))
for path, links in (("listed.bin", 3), ("many links.bin", 40)):
    write(path, data(50000))
    keep(path)
    for i in range(links):
        os.link(os.path.join(root, path), os.path.join(root, "links", path[:4] + "%02d_" % i + "x" * 200))
# A few hard links, deleted by ntfs-3g: the record keeps the name it was deleted under last.
make("few links.bin", data(50000))
for i in range(3):
    os.link(os.path.join(root, "few links.bin"), os.path.join(root, "links", "few%02d_" % i + "x" * 200))
for i in range(3):
    os.remove(os.path.join(root, "links", "few%02d_" % i + "x" * 200))

if compress:
    os.makedirs(os.path.join(root, "comp"))
    subprocess.run(["setfattr", "-n", "system.ntfs_attrib_be", "-v", "0x00000800", os.path.join(root, "comp")],
                   check=True)
    make("comp/text.txt", text(300000))
    make("comp/random.bin", data(70000))
    make("comp/mixed.bin", data(6000) + bytes(100000) + text(50000) + data(3))
    make("comp/small.txt", text(5000))

# Deleted at the end, so that no cluster of a deleted file is written again.
for path in deleted:
    os.remove(os.path.join(root, path))
shutil.rmtree(os.path.join(root, "Docs"))
PY
  then
    kw_ntfs_umount "$mnt" "$image"
    rmdir "$mnt"
    return 1
  fi
  kw_ntfs_umount "$mnt" "$image" && rmdir "$mnt" && kw_ntfs_delete_raw "$image" "scattered.bin" "listed.bin" "many links.bin"
}

# kw_ntfs_delete_raw IMAGE NAME...: deletes files of the root folder the way Windows does, in
# the image itself: their base and extension records are marked free, their clusters free in
# $Bitmap, and everything else stays (the folder's index still names them).
kw_ntfs_delete_raw() {
  python3 - "$@" <<'PY'
import struct, sys
image, names = sys.argv[1], set(sys.argv[2:])
f = open(image, "r+b")
vol = bytearray(f.read())
bps, spc = struct.unpack_from("<HB", vol, 11)
cluster = bps * (spc if spc <= 0x80 else 1 << (256 - spc))
cpr = struct.unpack_from("<b", vol, 0x40)[0]
rsize = 1 << -cpr if cpr < 0 else cpr * cluster
mft = struct.unpack_from("<Q", vol, 0x30)[0] * cluster

def fixed(n):
    r = bytearray(vol[mft + n * rsize: mft + (n + 1) * rsize])
    usa, count = struct.unpack_from("<HH", r, 4)
    for i in range(1, count):
        r[i * 512 - 2: i * 512] = r[usa + 2 * i: usa + 2 * i + 2]
    return r

def attributes(r):
    at = struct.unpack_from("<H", r, 0x14)[0]
    while at + 8 <= len(r):
        kind, length = struct.unpack_from("<II", r, at)
        if kind == 0xFFFFFFFF or length < 16:
            return
        yield kind, r[at: at + length]
        at += length

def runs(a):
    at, lcn = struct.unpack_from("<H", a, 0x20)[0], 0
    while at < len(a) and a[at]:
        lw, ow = a[at] & 15, a[at] >> 4
        length = int.from_bytes(a[at + 1: at + 1 + lw], "little")
        if ow:
            lcn += int.from_bytes(a[at + 1 + lw: at + 1 + lw + ow], "little", signed=True)
            yield lcn, length
        at += 1 + lw + ow

records = mft_records = struct.unpack_from("<Q", [a for k, a in attributes(fixed(0)) if k == 0x80][0], 0x30)[0] // rsize
bitmap_runs = [list(runs(a)) for k, a in attributes(fixed(6)) if k == 0x80][0]
targets = set()
for n in range(records):
    r = fixed(n)
    if r[:4] != b"FILE" or not struct.unpack_from("<H", r, 0x16)[0] & 1:
        continue
    for kind, a in attributes(r):
        if kind == 0x30 and a[8] == 0:
            value = a[struct.unpack_from("<H", a, 0x14)[0]:]
            name = value[0x42: 0x42 + 2 * value[0x40]].decode("utf-16-le")
            parent = struct.unpack_from("<Q", value, 0)[0] & 0xFFFFFFFFFFFF
            if name in names and parent == 5:
                base = struct.unpack_from("<Q", r, 0x20)[0] & 0xFFFFFFFFFFFF
                targets.add(base or n)
if len(targets) != len(names):
    sys.exit("kw_ntfs_delete_raw: found %d of %d files" % (len(targets), len(names)))

def free_cluster(lcn):
    byte, bit = lcn // 8, lcn % 8
    for blcn, length in bitmap_runs:
        if byte < length * cluster:
            vol[blcn * cluster + byte] &= ~(1 << bit) & 0xFF
            return
        byte -= length * cluster

for n in range(records):
    r = fixed(n)
    if r[:4] != b"FILE":
        continue
    base = struct.unpack_from("<Q", r, 0x20)[0] & 0xFFFFFFFFFFFF
    if n in targets or (base and base in targets):
        for kind, a in attributes(r):
            if a[8]:
                for lcn, length in runs(a):
                    for c in range(lcn, lcn + length):
                        free_cluster(c)
        at = mft + n * rsize + 0x16
        vol[at] &= 0xFE
f.seek(0)
f.write(vol)
f.close()
PY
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
