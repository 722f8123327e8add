/*
 * Runs the pixel loops over rows of 3-byte pixels. CopyMaskPixels clips a source and destination
 * rectangle to both bitmaps and hands each row to CopyMaskRow, which falls back to the byte-wise
 * CopyPlainRow when no key rule applies. TileMaskPixels repeats one cell over a rectangle and
 * copies whole earlier rows when the alpha rule cannot change them. AppendColorRuns and
 * AppendMaskBorderHoles turn matching pixels into one-pixel-high runs through TRunCollector, and
 * FillBorderHoles rewrites cache pixels under key-coloured corner pixels. The copy, run and fill
 * functions return at once for any bitmap that is not 3 bytes per pixel.
 */
#include "skin/core/sMaskPixels.h"

#include <algorithm>
#include <cstring>

#include "skin/core/sMaskGeometry.h"

namespace kw {

namespace {

bool Is24(const TacPixelRows& rows) { return !rows.Empty() && rows.PixelBytes == 3; }

// Compares the three bytes with the key split the same way Put writes a colour, so a pixel written
// by Put(p, key) always matches.
bool IsKey(const std::uint8_t* p, TColor key = clNoColor) {
  return p[0] == static_cast<std::uint8_t>(key >> 16) && p[1] == static_cast<std::uint8_t>(key >> 8) &&
         p[2] == static_cast<std::uint8_t>(key);
}

void Put(std::uint8_t* p, TColor color) {
  p[0] = static_cast<std::uint8_t>(color >> 16);
  p[1] = static_cast<std::uint8_t>(color >> 8);
  p[2] = static_cast<std::uint8_t>(color);
}

void CopyPixel(std::uint8_t* d, const std::uint8_t* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; }

// Collects runs of key pixels along one destination row.
class TRunCollector {
 public:
  TRunCollector(TAOR* runs, int y) : runs_(runs), y_(y) {}
  // Closing in the destructor stores the last open run, including when a row loop returns early.
  ~TRunCollector() { Close(); }
  // A pixel right after the open run only widens it. Any other pixel first stores the open run,
  // then starts a new one. For example, Add(3), Add(4), Add(6) stores {3..5} and leaves {6..7}
  // open. With no run list, nothing is collected.
  void Add(int x) {
    if (!runs_) return;
    if (open_ && run_.right == x) {
      ++run_.right;
      return;
    }
    Close();
    run_ = {x, y_, x + 1, y_ + 1};
    open_ = true;
  }
  void Close() {
    if (open_) runs_->push_back(run_);
    open_ = false;
  }

 private:
  TAOR* runs_;
  int y_;
  TRect run_;
  bool open_ = false;
};

// Whether every alpha byte is 0: the image is opaque there, and the alpha rule a plain copy.
bool Opaque(const std::uint8_t* a, int bytes) {
  int i = 0;
  // Tests four bytes at a time, read through memcpy so that no alignment is assumed. The tail loop
  // handles the last 0 to 3 bytes.
  for (std::uint32_t four; i + 4 <= bytes; i += 4) {
    std::memcpy(&four, a + i, sizeof four);
    if (four) return false;
  }
  for (; i < bytes; ++i)
    if (a[i]) return false;
  return true;
}

// A row with no key rule: a straight copy, or the alpha rule for every byte. Whole pages are
// filled this way (mostly from opaque images), so it runs over the bytes without looking at
// each pixel.
void CopyPlainRow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int count, int boost) {
  const int bytes = count * 3;
  // With alpha 0 and no boost, AlphaMix gives (0 + s·256) >> 8 = s, so an opaque row is the same
  // as a straight copy. Alpha bytes line up one for one with colour bytes, because the alpha rows
  // share the image rows' layout.
  if (!a || (boost == 0 && Opaque(a, bytes))) {
    std::memmove(d, s, static_cast<size_t>(bytes));
  } else if (boost == 0) {
    for (int i = 0; i < bytes; ++i) d[i] = AlphaMix(a[i], d[i], s[i]);
  } else {
    for (int i = 0; i < bytes; ++i) d[i] = AlphaMix(std::min(a[i] + boost, 255), d[i], s[i]);
  }
}

// One row of a masked copy; a Parent key rule may end it early.
void CopyMaskRow(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* a, int count, int dx, int dy,
                 int boost, const TacKeyRule& key) {
  // With no key rule the row is a plain copy, so no pixel is compared with the key.
  if (key.Do == TacKeyRule::Blend) return CopyPlainRow(d, s, a, count, boost);
  TRunCollector runs(key.Runs, dy);
  const TacPixelRows& parent = key.ParentPixels;
  // The alpha pointer only moves when there is one, so a null alpha stays null for the whole row.
  for (int c = 0; c < count; ++c, d += 3, s += 3, a += a ? 3 : 0) {
    if (key.Do != TacKeyRule::Blend && IsKey(s, key.KeyColor)) {
      runs.Add(dx + c);
      const int px = key.ParentX + dx + c, py = key.ParentY + dy;
      switch (key.Do) {
        case TacKeyRule::Key: CopyPixel(d, s); break;
        case TacKeyRule::Fill: Put(d, key.FillColor); break;
        case TacKeyRule::Parent:
          // Stops the rest of the row where the parent has no pixel to the right or above. Pixels
          // already written stay, and the collector's destructor still stores the open run.
          if (px >= parent.Width || py < 0) return;
          if (Contains(parent, px, py)) CopyPixel(d, parent.At(px, py));
          break;
        case TacKeyRule::ParentInside:
          if (Is24(parent) && Contains(parent, px, py)) CopyPixel(d, parent.At(px, py));
          break;
        // Keep, and ParentInside without a parent pixel, leave the destination pixel as it was.
        default: break;
      }
      continue;
    }
    // A non-key pixel ends the current run, so runs only join key pixels that touch each other.
    runs.Close();
    if (!a) {
      CopyPixel(d, s);
      continue;
    }
    for (int i = 0; i < 3; ++i) d[i] = AlphaMix(std::min(a[i] + boost, 255), d[i], s[i]);
  }
}

// Appends the key runs of image columns [x0, x0 + count) of row `row`, placed at (placeX, y).
void AppendKeyRuns(TAOR& runs, const TacPixelRows& image, int x0, int count, int row, int placeX, int y) {
  TRunCollector collector(&runs, y);
  for (int i = 0; i < count; ++i) {
    const int x = x0 + i;
    // Image columns outside the bitmap count as non-key and break a run. The key compared is the
    // default one.
    if (Contains(image, x, row) && IsKey(image.At(x, row)))
      collector.Add(placeX + i);
    else
      collector.Close();
  }
}

}  // namespace

TColor GetPixel24(const TacPixelRows& rows, int x, int y) {
  const std::uint8_t* p = rows.At(x, y);
  // Reverses Put's byte order, so GetPixel24 after SetPixel24 returns the same colour.
  return p[2] | (p[1] << 8) | (p[0] << 16);
}

void SetPixel24(const TacPixelRows& rows, int x, int y, TColor color) { Put(rows.At(x, y), color); }

void CopyMaskPixels(const TacPixelRows& dst, TRect dstRect, const TacPixelRows& src, TRect srcRect,
                    const TacAlpha& alpha, const TacKeyRule& key) {
  if (!Is24(dst) || !Is24(src)) return;
  // The width is taken before the negative starts are handled. For example, srcRect.left −2 and
  // dstRect.left 5 move both in by 2 (to 0 and 7) and take 2 off w.
  int w = std::min<int>({WidthOf(dstRect), WidthOf(srcRect), dst.Width - dstRect.left, src.Width - srcRect.left});
  int h = std::min<int>({HeightOf(dstRect), HeightOf(srcRect), dst.Height - dstRect.top, src.Height - srcRect.top});
  if (w < 1 || h < 1) return;
  if (const int m = std::min(srcRect.left, dstRect.left); m < 0) {
    srcRect.left -= m, dstRect.left -= m, w += m;
  }
  if (const int m = std::min(srcRect.top, dstRect.top); m < 0) {
    srcRect.top -= m, dstRect.top -= m, h += m;
  }
  if (alpha.Present) {
    if (alpha.Rows < 0) return;
    // The alpha rows for source row sy are at sy + Rows, so the height is also cut to keep them
    // inside src.
    h = std::min<int>(h, src.Height - alpha.Rows - srcRect.top);  // the alpha rows must lie in the bitmap too
  }
  if (w < 1 || h < 1) return;
  const bool parentKey = key.Do == TacKeyRule::Parent;
  // A Parent rule needs a 24-bit parent of at least 2×2 pixels, or nothing is copied.
  if (parentKey && (!Is24(key.ParentPixels) || key.ParentPixels.Width < 2 || key.ParentPixels.Height < 2)) return;
  for (int r = 0; r < h; ++r) {
    const int sy = srcRect.top + r;
    const std::uint8_t* a = alpha.Present ? src.At(srcRect.left, sy + alpha.Rows) : nullptr;
    CopyMaskRow(dst.At(dstRect.left, dstRect.top + r), src.At(srcRect.left, sy), a, w, dstRect.left, dstRect.top + r,
                alpha.Boost, key);
  }
}

void TileMaskPixels(const TacPixelRows& dst, const TRect& dstRect, const TacPixelRows& src, const TRect& cell,
                    const TacAlpha& alpha) {
  const int w = WidthOf(cell), h = HeightOf(cell);
  if (!Is24(dst) || !Is24(src) || w < 1 || h < 1 || WidthOf(dstRect) < 1 || HeightOf(dstRect) < 1) return;
  const int alphaRows = alpha.Present ? alpha.Rows : 0;
  // Only when the cell, its alpha rows and dstRect all lie inside their bitmaps does the fast path
  // skip per-pixel clipping.
  const bool wellFormed = cell.left >= 0 && cell.top >= 0 && cell.right <= src.Width && alphaRows >= 0 &&
                          cell.bottom + alphaRows <= src.Height && dstRect.left >= 0 && dstRect.top >= 0 &&
                          dstRect.right <= dst.Width && dstRect.bottom <= dst.Height;
  if (!wellFormed) {
    // What a damaged skin hands over is clipped tile by tile.
    ForEachTile(dstRect, w, h, [&](const TRect& d) {
      // Each tile takes its cut size from the cell's top-left, the same way ForEachTile lays
      // tiles, and uses no key rule.
      CopyMaskPixels(dst, d, src, RectOfSize(cell.left, cell.top, WidthOf(d), HeightOf(d)), alpha, {});
    });
    return;
  }
  const int width = WidthOf(dstRect);
  // AlphaMix mixes with the destination, so rows repeat only when every alpha byte of the cell is
  // 0 and there is no boost. Then each drawn row equals the source row exactly.
  bool opaque = alpha.Boost == 0;  // then every row repeats h rows further down
  for (int r = 0; r < h && opaque && alpha.Present; ++r)
    opaque = Opaque(src.At(cell.left, cell.top + r + alphaRows), w * 3);
  for (int y = dstRect.top; y < dstRect.bottom; ++y) {
    std::uint8_t* d = dst.At(dstRect.left, y);
    if (opaque && y - dstRect.top >= h) {
      // In that case row y is a copy of row y − h. For example, with h = 4, row 5 of the rectangle
      // copies row 1, which is already drawn.
      std::memmove(d, dst.At(dstRect.left, y - h), static_cast<size_t>(width) * 3);
      continue;
    }
    const int sy = cell.top + (y - dstRect.top) % h;
    const std::uint8_t* s = src.At(cell.left, sy);
    const std::uint8_t* a = alpha.Present ? src.At(cell.left, sy + alphaRows) : nullptr;
    // The cell row is laid across in w-wide pieces, the last cut to what is left of the width.
    for (int x = 0; x < width; x += w) CopyPlainRow(d + x * 3, s, a, std::min(w, width - x), alpha.Boost);
  }
}

void AppendColorRuns(TAOR& runs, const TacPixelRows& bmp, TColor color) {
  // Bitmaps below 2×2 give no runs.
  if (!Is24(bmp) || bmp.Width < 2 || bmp.Height < 2) return;
  for (int y = 0; y < bmp.Height; ++y) {
    // One collector per row, destroyed at the row's end, so no run crosses into the next row.
    TRunCollector collector(&runs, y);
    for (int x = 0; x < bmp.Width; ++x) {
      if (GetPixel24(bmp, x, y) == color)
        collector.Add(x);
      else
        collector.Close();
    }
  }
}

void AppendMaskBorderHoles(TAOR& runs, const TacPixelRows& image, const TacMaskShape& mask, int width,
                           bool bottom, int y) {
  if (!Is24(image)) return;
  // Reads cell 0 (columns from R.left), not a state cell. The bottom strip is the last `rows` rows
  // of the cell's height.
  const int cellW = mask.CellWidth(), cellH = mask.CellHeight();
  const int wl = std::max(mask.WL, 0), wr = std::max(mask.WR, 0);
  const int rows = std::max(bottom ? mask.WB : mask.WT, 0);
  const int top = mask.R.top + (bottom ? cellH - rows : 0);
  if (rows < 1 || top < 0 || top + rows > image.Height) return;
  for (int row = 0; row < rows; ++row) {
    AppendKeyRuns(runs, image, mask.R.left, wl, top + row, 0, y + row);
    // The right corner's columns end at the cell's right edge and are placed so they end at
    // `width`.
    AppendKeyRuns(runs, image, mask.R.left + cellW - wr, wr, top + row, width - wr, y + row);
  }
}

void FillBorderHoles(const TacPixelRows& cache, int width, int height, const TacPixelRows& image,
                     const TacMaskShape& mask, int state, int sides, const TacKeyRule& fill) {
  // An image with no cell has no corners.
  if (!Is24(cache) || !Is24(image) || IsEmptyRect(mask.R)) return;
  const int cells = mask.Cells(), maskWidth = WidthOf(mask.R);
  // For example, with a mask 100 wide, 3 cells and state 2: cellX = left + 200/3 = left + 66, and
  // cellW = 3·(100/9) = 33, a multiple of 3.
  const int cellX = mask.R.left + maskWidth * mask.ClampState(state) / cells;
  const int cellW = 3 * (maskWidth / (3 * cells));
  // With alpha rows below, the colour part ends CellHeight rows under the top, so the bottom
  // corners are read above the alpha rows.
  const int partBottom = mask.HasAlpha() ? mask.R.top + mask.CellHeight() : mask.R.bottom;
  const int wl = std::max(mask.WL, 0), wt = std::max(mask.WT, 0), wr = std::max(mask.WR, 0), wb = std::max(mask.WB, 0);
  struct Corner {
    int Bit, ImageX, ImageY, W, H, PlaceX, PlaceY;
  };
  const Corner corners[] = {
      {SideTopLeft, cellX, mask.R.top, wl, wt, 0, 0},
      {SideTopRight, cellX + cellW - wr, mask.R.top, wr, wt, width - wr, 0},
      {SideBottomLeft, cellX, partBottom - wb, wl, wb, 0, height - wb},
      {SideBottomRight, cellX + cellW - wr, partBottom - wb, wr, wb, width - wr, height - wb},
  };
  const TacPixelRows& parent = fill.ParentPixels;
  for (const Corner& k : corners) {
    if ((sides & k.Bit) == 0) continue;
    for (int j = 0; j < k.H; ++j) {
      for (int i = 0; i < k.W; ++i) {
        const int ix = k.ImageX + i, iy = k.ImageY + j, x = k.PlaceX + i, y = k.PlaceY + j;
        if (!Contains(image, ix, iy) || !IsKey(image.At(ix, iy))) continue;
        // Skips pixels outside the cache or outside the width×height area.
        if (!Contains(cache, x, y) || x >= width || y >= height) continue;
        if (fill.Do == TacKeyRule::Fill) {
          SetPixel24(cache, x, y, fill.FillColor);
        } else if (fill.Do == TacKeyRule::ParentInside && Is24(parent) &&
                   Contains(parent, fill.ParentX + x, fill.ParentY + y)) {
          CopyPixel(cache.At(x, y), parent.At(fill.ParentX + x, fill.ParentY + y));
        }
      }
    }
  }
}

}  // namespace kw
