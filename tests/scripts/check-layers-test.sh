#!/usr/bin/env bash
# scripts/lib/check-layers: a small tree whose includes all go down passes; each wrong-way
# include planted in it fails the check, named by file, line and the two layers; and the
# repository's own src/ passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tool="$root/scripts/lib/check-layers"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree() {  # a fresh tree in $work/src whose includes all go the right way
  rm -rf "$work/src"
  mkdir -p "$work/src"/{sys,base,engine,gui,app,skin/core/win32,skin/forms,skin/controls}
  printf '#pragma once\n' > "$work/src/sys/File.h"
  printf '#include "sys/File.h"\n' > "$work/src/base/Stream.h"
  printf '#include "base/Stream.h"\n' > "$work/src/engine/Scan.h"
  printf '#include "base/Stream.h"\n' > "$work/src/gui/Control.h"
  printf '#include "base/Stream.h"\n' > "$work/src/skin/core/sConst.h"
  printf '#include "gui/Control.h"\n#include "skin/core/sConst.h"\n' > "$work/src/skin/core/win32/sFade.h"
  printf '#include "skin/core/win32/sFade.h"\n' > "$work/src/skin/controls/sButton.h"
  printf '#include "skin/controls/sButton.h"\n' > "$work/src/skin/forms/sDialogs.h"
  printf '#include "skin/forms/sDialogs.h"\n#include "engine/Scan.h"\n' > "$work/src/app/Main.cpp"
}

tree
out=$("$tool" "$work/src") || fail "the clean tree failed: $out"
[[ "$out" == "layers: 10 includes checked, none goes against the layers" ]] || fail "clean tree: $out"

# file to plant in | include | the layers the finding names
while IFS='|' read -r file include layers; do
  tree
  printf '// planted\n#include "%s"\n' "$include" >> "$work/src/$file"
  lines=$(wc -l < "$work/src/$file")
  if out=$("$tool" "$work/src"); then fail "$file including $include passed"; fi
  expected="$file:$lines: $layers (\"$include\")"
  grep -qxF "$expected" <<< "$out" || fail "expected '$expected' in: $out"
done <<'CASES'
sys/File.h|base/Stream.h|sys must not include base
base/Stream.h|engine/Scan.h|base must not include engine
engine/Scan.h|gui/Control.h|engine must not include gui
gui/Control.h|engine/Scan.h|gui must not include engine
gui/Control.h|skin/core/sConst.h|gui must not include skin/core
skin/core/sConst.h|gui/Control.h|skin/core must not include gui
skin/core/sConst.h|skin/core/win32/sFade.h|skin/core must not include skin/core/win32
skin/core/win32/sFade.h|skin/forms/sDialogs.h|skin/core/win32 must not include skin/forms
skin/core/win32/sFade.h|skin/controls/sButton.h|skin/core/win32 must not include skin/controls
skin/controls/sButton.h|skin/forms/sDialogs.h|skin/controls must not include skin/forms
skin/controls/sButton.h|engine/Scan.h|skin/controls must not include engine
skin/forms/sDialogs.h|app/Main.cpp|skin/forms must not include app
CASES

out=$("$tool") || fail "src/ has a wrong-way include: $out"
echo "ok"
