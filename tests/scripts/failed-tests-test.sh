#!/usr/bin/env bash
# scripts/lib/failed-tests: a test whose process died after gtest reported it passed is told
# apart from a test that failed, and the rerun expression matches those names exactly.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tool="$root/scripts/lib/failed-tests"
xml=$(mktemp); trap 'rm -f "$xml"' EXIT
cat > "$xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4" failures="3">
  <testcase name="A.Passes" classname="A.Passes" status="run"><system-out>[  PASSED  ] 1 test.
</system-out></testcase>
  <testcase name="B.DiedOnItsWayOut" classname="B.DiedOnItsWayOut" status="fail"><failure message="Exit code 0xc0000005"/><system-out>[       OK ] B.DiedOnItsWayOut (3 ms)
[  PASSED  ] 1 test.
</system-out></testcase>
  <testcase name="C.Fails" classname="C.Fails" status="fail"><failure message="Failed"/><system-out>[  FAILED  ] C.Fails (3 ms)
[  PASSED  ] 0 tests.
[  FAILED  ] 1 test, listed below:
</system-out></testcase>
  <testcase name="D.TimedOut" classname="D.TimedOut" status="fail"><failure message="Timeout"/><system-out>[ RUN      ] D.TimedOut
watchdog: D.TimedOut still running after 60000 ms, aborting
</system-out></testcase>
</testsuite>
XML
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$("$tool" died "$xml")" = "B.DiedOnItsWayOut" ] || fail "died: $("$tool" died "$xml")"
[ "$("$tool" other "$xml" | tr '\n' ' ')" = "C.Fails D.TimedOut " ] || fail "other: $("$tool" other "$xml")"
[ "$("$tool" regex "$xml")" = '^(B\.DiedOnItsWayOut)$' ] || fail "regex: $("$tool" regex "$xml")"
# Nothing died: no names, not even an empty line.
sed -i 's/\[  PASSED  \] 1 test\./[  PASSED  ] 0 tests./' "$xml"
[ -z "$("$tool" died "$xml")" ] || fail "died when none did"
[ "$("$tool" died "$xml" | wc -l)" -eq 0 ] || fail "an empty line for no names"
echo "ok"
