#!/usr/bin/env bash
# scripts/run beside itself: while one run holds the program's prefix, a second refuses with a
# message before it changes anything (the first one's drive letters stay); a display that cannot
# be opened is named instead of a silent exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
data=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$data"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The first run, as far as the second can tell: its lock held and a drive letter mapped.
mkdir -p "$data/wineprefix/dosdevices"
ln -s /nonexistent "$data/wineprefix/dosdevices/f:"
(exec 8>"$data/run.lock"; flock 8; exec sleep 60) &
holder=$!
for _ in $(seq 50); do flock -n "$data/run.lock" true 2>/dev/null || break; sleep 0.1; done

set +e
out=$(KW_DATA="$data" DISPLAY=:0 "$root/scripts/run" --xvfb 2>&1); rc=$?
set -e
[ $rc -eq 2 ] || fail "second run: exit $rc, expected 2: $out"
grep -q "already running" <<<"$out" || fail "second run says why: $out"
[ -L "$data/wineprefix/dosdevices/f:" ] || fail "the first run's drive letter was unmapped"

# Bad arguments are refused before anything is touched too.
set +e
out=$(KW_DATA="$data" "$root/scripts/run" --drive F="$data" --xvfb 2>&1); rc=$?
set -e
[ $rc -eq 2 ] || fail "a folder as a drive: exit $rc: $out"
grep -q "neither a volume image nor a block device" <<<"$out" || fail "a folder as a drive: $out"

kill "$holder"; wait "$holder" 2>/dev/null || true; holder=

# No reachable display: said so, not a silent exit 1.
set +e
out=$(KW_DATA="$data" DISPLAY=:987 "$root/scripts/run" 2>&1); rc=$?
set -e
[ $rc -eq 2 ] || fail "unreachable display: exit $rc: $out"
grep -q "Cannot open the X display ':987'" <<<"$out" || fail "unreachable display: $out"
[ -L "$data/wineprefix/dosdevices/f:" ] || fail "a run that cannot start unmapped a letter"
echo ok
