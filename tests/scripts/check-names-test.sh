#!/usr/bin/env bash
# scripts/lib/check-names: a small tree that follows the naming rule passes; each wrong name
# planted in it (a local, a parameter of a definition and of a declaration, a private and a
# protected member, a structured binding, a lambda's init-capture) fails the check, named by
# file, line, kind and name; a published name passes where the list places it and fails as a
# local elsewhere; a private constant, an unnamed parameter, a plain capture and a subscript
# pass; and the repository's own src/ passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tool="$root/scripts/lib/check-names"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
printf '# names kept as published\nkw::TScan::Disk\n' > "$work/published"

tree() {  # a fresh tree in $work/src whose names all follow the rule
  rm -rf "$work/src"
  mkdir -p "$work/src/engine"
  cat > "$work/src/engine/Scan.h" <<'H'
#pragma once
#include <cstddef>
#include <utility>
namespace kw {
class TScan {
public:
  int Count = 0;
  void Add(int value, std::nullptr_t);
  int Items(int index) const;
protected:
  int seen_count_ = 0;
private:
  static constexpr int kLimit = 8;
  int* disk_ = nullptr;
};
}
H
  cat > "$work/src/engine/Scan.cpp" <<'C'
#include "engine/Scan.h"
namespace kw {
void TScan::Add(int value, std::nullptr_t) {
  const int added = value + 1;
  seen_count_ += added;
  auto [first, second] = std::pair<int, int>{added, value};
  auto add = [this, step = first + second] { seen_count_ += step; };
  add();
  disk_[0] = [&] { return seen_count_; }();
}
int TScan::Items(int index) const { return index; }
}
C
}

check() {  # the checker over the tree, with the test's own published names
  "$tool" "$work/src" "$work/published"
}

tree
out=$(check) || fail "the clean tree failed: $out"
[[ "$out" == "names: 11 names checked, none against the rule" ]] || fail "clean tree: $out"

# A name the published list keeps passes where it stands (the class's member) ...
tree
sed -i 's/int\* disk_ = nullptr;/int* Disk = nullptr;/' "$work/src/engine/Scan.h"
sed -i 's/disk_\[0\]/Disk[0]/' "$work/src/engine/Scan.cpp"
out=$(check) || fail "a published name failed where it stands: $out"
# ... and nowhere else.
tree
sed -i 's/const int added = value + 1;/const int Disk = value + 1;/; s/seen_count_ += added;/seen_count_ += Disk;/; s/{added, value}/{Disk, value}/' "$work/src/engine/Scan.cpp"
if out=$(check); then fail "a published name passed as a local elsewhere"; fi
grep -qxF "engine/Scan.cpp:4: local 'Disk' in kw::TScan::Add is not lowerCamelCase" <<< "$out" || fail "published elsewhere: $out"

# file | line to plant | replacement | the finding
while IFS='|' read -r file from to finding; do
  tree
  sed -i "s/$from/$to/" "$work/src/$file"
  grep -qF "$to" "$work/src/$file" || fail "the case '$to' was not planted"
  if out=$(check); then fail "$to passed"; fi
  grep -qxF "$finding" <<< "$out" || fail "expected '$finding' in: $out"
  [[ $(tail -n 1 <<< "$out") == "names: 1 name(s) against the rule of 11 checked" ]] || fail "summary: $out"
done <<'CASES'
engine/Scan.cpp|const int added = value + 1;|const int Added = value + 1;|engine/Scan.cpp:4: local 'Added' in kw::TScan::Add is not lowerCamelCase
engine/Scan.cpp|int TScan::Items(int index) const { return index; }|int TScan::Items(int Index) const { return Index; }|engine/Scan.cpp:11: parameter 'Index' in kw::TScan::Items is not lowerCamelCase
engine/Scan.cpp|auto \[first, second\] = std::pair<int, int>{added, value};|auto [first, Second] = std::pair<int, int>{added, value};|engine/Scan.cpp:6: binding 'Second' in kw::TScan::Add is not lowerCamelCase
engine/Scan.cpp|\[this, step = first + second\]|[this, Step = first + second]|engine/Scan.cpp:7: capture 'Step' in kw::TScan::Add is not lowerCamelCase
engine/Scan.h|void Add(int value, std::nullptr_t);|void Add(int Value, std::nullptr_t);|engine/Scan.h:8: parameter 'Value' in kw::TScan::Add is not lowerCamelCase
engine/Scan.h|int seen_count_ = 0;|int SeenCount_ = 0;|engine/Scan.h:11: protected member 'SeenCount_' in kw::TScan is not lower_snake_case_
engine/Scan.h|int\* disk_ = nullptr;|int* diskBuffer_ = nullptr;|engine/Scan.h:14: private member 'diskBuffer_' in kw::TScan is not lower_snake_case_
CASES

out=$("$tool") || fail "src/ has a name against the rule: $(tail -n 20 <<< "$out")"
echo "ok"
