#!/usr/bin/env bash
# scripts/lib/test-summary: one line per suite that counts and names skips and reruns, a rerun's
# verdict standing for the first; a skip is let through only when the list expects it under one
# of the run's conditions, and the repository's list is well formed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tool="$root/scripts/lib/test-summary"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cat > "$work/results.xml" <<'XML'
<testsuite name="(empty)" tests="5">
  <testcase name="A.Passes" status="run"/>
  <testcase name="B.Fails" status="fail"><failure message=""/></testcase>
  <testcase name="C.DiedThenPassed" status="fail"><failure message=""/></testcase>
  <testcase name="Ntfs.Reads/H  # GetParam() = &quot;H&quot;" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/></testcase>
  <testcase name="D.Skips" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/></testcase>
</testsuite>
XML
cat > "$work/rerun.xml" <<'XML'
<testsuite name="(empty)" tests="1"><testcase name="C.DiedThenPassed" status="run"/></testsuite>
XML
cat > "$work/expected" <<'EOF2'
# name  when  why
Ntfs.*   no-fuse               ntfs-3g needs FUSE
D.Skips  KW_NO_FUSE=1,no-fuse  asked for plain folders
EOF2

line=$("$tool" windows "$work/results.xml" --rerun "$work/rerun.xml" --rerun-note "listing of x.exe" \
       --expected "$work/expected" --when no-fuse) || fail "expected skips failed the run: $line"
[ "$line" = "windows: 2 passed, 1 failed, 2 skipped, 2 rerun; skipped: Ntfs.Reads/H (ntfs-3g needs FUSE), D.Skips (asked for plain folders); rerun: C.DiedThenPassed (passed), listing of x.exe" ] ||
  fail "line: $line"

# Under another condition the NTFS skip is not expected: named so, and the run fails.
if line=$("$tool" native "$work/results.xml" --expected "$work/expected" --when KW_NO_FUSE=1); then
  fail "an unexpected skip passed: $line"
fi
[[ "$line" == *"skipped: Ntfs.Reads/H (NOT EXPECTED), D.Skips (asked for plain folders)"* ]] || fail "line: $line"
[[ "$line" == *", 0 rerun; "* ]] || fail "no rerun: $line"

# The repository's own list reads: every entry has its conditions and a reason.
"$tool" native "$work/rerun.xml" --expected "$root/tests/expected-skips" >/dev/null || fail "tests/expected-skips does not read"
awk '!/^#/ && NF > 0 && NF < 3 { bad = 1; print "no reason: " $0 > "/dev/stderr" } END { exit bad }' \
  "$root/tests/expected-skips" || fail "an entry of tests/expected-skips lacks its conditions or reason"
echo "ok"
