// kw-drivefs IMAGE FOLDER [BSIZE BLOCKS FREE]: mounts over FOLDER a folder that shows IMAGE as a
// read-only volume.img beside FOLDER's own files and whose file-system figures are the image's:
// Wine answers a drive's free and total space from the figures of the folder the drive maps.
// FAT figures are read from the boot sector and the first FAT; other volumes take BSIZE BLOCKS
// FREE from the caller, and an unreadable boot sector gives the image's size and nothing free.
#define _GNU_SOURCE
// Version 31 selects the FUSE 3 callbacks, whose getattr, truncate, chmod and utimens take a
// fuse_file_info and whose rename and readdir take flags.
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// Opened read-only in main and kept open for the whole mount; every handle on volume.img reads
// through it.
static int image_fd = -1;
static off_t image_size;
// Filled once before mounting and copied unchanged by every statfs call.
static struct statvfs figures;
static const char *const entry = "/volume.img";

static uint32_t le16(const uint8_t *p) { return p[0] | (uint32_t)p[1] << 8; }
// Both read little-endian; le32 joins two le16 halves, low half first.
static uint32_t le32(const uint8_t *p) { return le16(p) | le16(p + 2) << 16; }
static int power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Free blocks are capped at the total, so 512, 100, 150 reports 100 free of 100; block and
// fragment size are the same.
static void set_figures(uint64_t bsize, uint64_t blocks, uint64_t free_blocks) {
  memset(&figures, 0, sizeof figures);
  figures.f_bsize = figures.f_frsize = bsize;
  figures.f_blocks = blocks;
  figures.f_bfree = figures.f_bavail = free_blocks <= blocks ? free_blocks : blocks;
  figures.f_files = 1;
  figures.f_namemax = 255;
}

// 0 when IMAGE holds a FAT12/16/32 volume whose FAT lies inside the image.
static int fat_figures(void) {
  uint8_t b[512];
  // An image shorter than one 512-byte sector cannot be FAT.
  if (pread(image_fd, b, sizeof b, 0) != (ssize_t)sizeof b) return -1;
  // FAT boot-sector fields: bytes per sector, sectors per cluster, reserved sectors, FAT count,
  // root entries, 16-bit total and 16-bit FAT size.
  uint32_t bps = le16(b + 11), spc = b[13], reserved = le16(b + 14), fats = b[16];
  uint32_t root_entries = le16(b + 17), total = le16(b + 19), fat_size = le16(b + 22);
  // A zero 16-bit field means the 32-bit one at offset 32 or 36 applies.
  if (total == 0) total = le32(b + 32);
  if (fat_size == 0) fat_size = le32(b + 36);
  if (bps < 512 || bps > 4096 || !power_of_two(bps) || !power_of_two(spc) || reserved == 0 ||
      fats == 0 || fat_size == 0)
    return -1;
  // Sectors before the data area: reserved, all FAT copies, and the root directory rounded up to
  // whole sectors, e.g. 1 + 2*9 + 224*32/512 = 33.
  uint64_t meta = reserved + (uint64_t)fats * fat_size + ((uint64_t)root_entries * 32 + bps - 1) / bps;
  if (meta >= total) return -1;
  uint64_t clusters = (total - meta) / spc;
  // The cluster count alone picks FAT12, 16 or 32; the bytes cover entries 0 to clusters+1, e.g.
  // 2847 clusters need 2849*3/2+1 = 4274 bytes, the extra byte letting le16 read the last FAT12
  // entry inside the buffer.
  uint64_t fat_bytes = clusters < 4085    ? (clusters + 2) * 3 / 2 + 1
                       : clusters < 65525 ? (clusters + 2) * 2
                                          : (clusters + 2) * 4;
  uint64_t fat_start = (uint64_t)reserved * bps;
  // The computed FAT must fit in one copy's declared size and inside the image before any memory
  // is taken for it.
  if (clusters == 0 || fat_bytes > (uint64_t)fat_size * bps || fat_start + fat_bytes > (uint64_t)image_size)
    return -1;
  uint8_t *fat = malloc(fat_bytes);
  if (!fat) return -1;
  if (pread(image_fd, fat, fat_bytes, fat_start) != (ssize_t)fat_bytes) { free(fat); return -1; }
  uint64_t free_clusters = 0;
  // Entries 0 and 1 are reserved; data clusters are numbered from 2.
  for (uint64_t n = 2; n < clusters + 2; ++n) {
    uint32_t value;
    if (clusters < 4085) {
      value = le16(fat + n * 3 / 2);
      // Two FAT12 entries share three bytes: entry 3 reads the pair at offset 4 and keeps its high
      // 12 bits, entry 2 the pair at 3 and its low 12.
      value = n & 1 ? value >> 4 : value & 0xFFF;
    } else if (clusters < 65525) {
      value = le16(fat + n * 2);
    } else {
      // The top four bits of a FAT32 entry are not part of its value.
      value = le32(fat + n * 4) & 0x0FFFFFFF;
    }
    free_clusters += value == 0;
  }
  free(fat);
  // The reported block is one cluster, so total and free space are counted in clusters.
  set_figures((uint64_t)bps * spc, clusters, free_clusters);
  return 0;
}

// Everything but volume.img is the folder underneath the mount, reached through a descriptor
// taken before mounting: programs may keep files beside the image as on a plain folder.
static int below = -1;

static int is_image(const char *path) { return strcmp(path, entry) == 0; }
// FUSE paths start with "/", which is dropped for the calls relative to below; the root itself
// becomes ".".
static const char *rel(const char *path) { return path[1] ? path + 1 : "."; }
// Turns a -1 from a system call into the negative errno FUSE expects.
static int fail(int r) { return r < 0 ? -errno : 0; }

static int fs_getattr(const char *path, struct stat *st, struct fuse_file_info *fi) {
  (void)fi;
  // volume.img takes the image file's size and times but always shows as a read-only regular file
  // with one link.
  if (!is_image(path)) return fail(fstatat(below, rel(path), st, AT_SYMLINK_NOFOLLOW));
  if (fstat(image_fd, st) != 0) return -errno;
  st->st_mode = S_IFREG | 0444;
  st->st_nlink = 1;
  return 0;
}

static int fs_readdir(const char *path, void *buf, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info *fi, enum fuse_readdir_flags flags) {
  (void)offset; (void)fi; (void)flags;
  int fd = openat(below, rel(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *dir = fd < 0 ? NULL : fdopendir(fd);
  if (!dir) {
    // errno is saved first since close may change it; on success fdopendir owns fd and closedir
    // closes it.
    int e = errno;
    if (fd >= 0) close(fd);
    return -e;
  }
  for (struct dirent *d; (d = readdir(dir));) {
    // A real volume.img in the folder's root is hidden, so the name is listed once, as the image,
    // by the fill after the loop.
    if (strcmp(path, "/") == 0 && strcmp(d->d_name, entry + 1) == 0) continue;
    fill(buf, d->d_name, NULL, 0, 0);
  }
  closedir(dir);
  if (strcmp(path, "/") == 0) fill(buf, entry + 1, NULL, 0, 0);
  return 0;
}

static int fs_open(const char *path, struct fuse_file_info *fi) {
  if (is_image(path)) {
    if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    // A handle of -1 marks the image: file_fd then reads image_fd, write refuses it and release
    // leaves image_fd open.
    fi->fh = (uint64_t)-1;
    fi->keep_cache = 1;
    return 0;
  }
  int fd = openat(below, rel(path), (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  return 0;
}

static int fs_create(const char *path, mode_t mode, struct fuse_file_info *fi) {
  if (is_image(path)) return -EEXIST;
  int fd = openat(below, rel(path), fi->flags | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return -errno;
  fi->fh = (uint64_t)fd;
  return 0;
}

static int file_fd(struct fuse_file_info *fi) { return fi->fh == (uint64_t)-1 ? image_fd : (int)fi->fh; }

static int fs_read(const char *path, char *buf, size_t size, off_t offset, struct fuse_file_info *fi) {
  (void)path;
  ssize_t n = pread(file_fd(fi), buf, size, offset);
  return n < 0 ? -errno : (int)n;
}

static int fs_write(const char *path, const char *buf, size_t size, off_t offset, struct fuse_file_info *fi) {
  (void)path;
  if (fi->fh == (uint64_t)-1) return -EROFS;
  ssize_t n = pwrite((int)fi->fh, buf, size, offset);
  return n < 0 ? -errno : (int)n;
}

static int fs_release(const char *path, struct fuse_file_info *fi) {
  (void)path;
  if (fi->fh != (uint64_t)-1) close((int)fi->fh);
  return 0;
}

static int fs_truncate(const char *path, off_t size, struct fuse_file_info *fi) {
  if (is_image(path)) return -EROFS;
  // With an open handle the truncate goes through it; otherwise the file is opened by path just
  // for this.
  if (fi && fi->fh != (uint64_t)-1) return fail(ftruncate((int)fi->fh, size));
  int fd = openat(below, rel(path), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  int r = fail(ftruncate(fd, size));
  close(fd);
  return r;
}

static int fs_unlink(const char *path) { return is_image(path) ? -EROFS : fail(unlinkat(below, rel(path), 0)); }
static int fs_rmdir(const char *path) { return fail(unlinkat(below, rel(path), AT_REMOVEDIR)); }
static int fs_mkdir(const char *path, mode_t mode) {
  return is_image(path) ? -EEXIST : fail(mkdirat(below, rel(path), mode));
}
static int fs_rename(const char *from, const char *to, unsigned int flags) {
  // Renames to or from the image give EROFS; any rename flag, such as a no-replace request, gives
  // EINVAL.
  if (is_image(from) || is_image(to) || flags) return is_image(from) || is_image(to) ? -EROFS : -EINVAL;
  return fail(renameat(below, rel(from), below, rel(to)));
}
static int fs_chmod(const char *path, mode_t mode, struct fuse_file_info *fi) {
  (void)fi;
  return is_image(path) ? -EROFS : fail(fchmodat(below, rel(path), mode, 0));
}
static int fs_utimens(const char *path, const struct timespec tv[2], struct fuse_file_info *fi) {
  (void)fi;
  return is_image(path) ? -EROFS : fail(utimensat(below, rel(path), tv, AT_SYMLINK_NOFOLLOW));
}

static int fs_statfs(const char *path, struct statvfs *st) {
  (void)path;
  *st = figures;
  return 0;
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr, .readdir = fs_readdir, .open = fs_open, .create = fs_create,
    .read = fs_read, .write = fs_write, .release = fs_release, .truncate = fs_truncate,
    .unlink = fs_unlink, .rmdir = fs_rmdir, .mkdir = fs_mkdir, .rename = fs_rename,
    .chmod = fs_chmod, .utimens = fs_utimens, .statfs = fs_statfs,
};

int main(int argc, char **argv) {
  if (argc != 3 && argc != 6) {
    fprintf(stderr, "usage: kw-drivefs IMAGE FOLDER [BSIZE BLOCKS FREE]\n");
    return 2;
  }
  image_fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (image_fd < 0 || fstat(image_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    fprintf(stderr, "kw-drivefs: cannot read the image %s\n", argv[1]);
    return 1;
  }
  image_size = st.st_size;
  // Taken before fuse_main mounts over FOLDER, so the folder's own files stay reachable beneath
  // the mount.
  below = open(argv[2], O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (below < 0) {
    fprintf(stderr, "kw-drivefs: no folder %s\n", argv[2]);
    return 1;
  }
  if (argc == 6) {
    uint64_t bsize = strtoull(argv[3], NULL, 10);
    // A block size of 0, or text strtoull cannot read, becomes 512.
    set_figures(bsize ? bsize : 512, strtoull(argv[4], NULL, 10), strtoull(argv[5], NULL, 10));
  } else if (fat_figures() != 0) {
    // No FAT found: the image's size in 512-byte blocks, none free.
    set_figures(512, (uint64_t)image_size / 512, 0);
  }
  // FUSE mounts on FOLDER with these options; the count 4 leaves out the closing NULL.
  char *fuse_argv[] = {argv[0], argv[2], "-o", "fsname=kw-drivefs,subtype=kw-drivefs", NULL};
  return fuse_main(4, fuse_argv, &operations, NULL);
}
