#!/usr/bin/env bash
# Runs the real program under a virtual X server: a snapshot left by a
# process killed with -9 is offered at the next start, but not while its
# writer's lock is held; files replaced on disk reload (once for a slow
# write, never for text); the last session reopens its files on their pages.
# Exit 77 skips.
set -uo pipefail
exe=$(readlink -f "$1")
for tool in xvfb-run python3 qpdf flock xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done

tmp=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export HOME="$tmp/home" LOCALAPPDATA="$tmp/local" XDG_RUNTIME_DIR="$tmp/run" BRIGHTFOLIO_RENDERER=gl
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
data="$LOCALAPPDATA/PDF Quillora/data"
recovery="$LOCALAPPDATA/PDF Quillora/Recovery"
sample=$(readlink -f "$(dirname "$0")/../../../samples/sample.pdf")
pages() {  # file count: a copy of the sample with that many pages
  local list=""
  for _ in $(seq "$2"); do list+=" $sample 1"; done
  qpdf --empty --pages $list -- "$1"
}
# Waits up to 60 s (a hang guard, not a speed check) for a pattern in a file.
wait_for() { for _ in $(seq 600); do grep -q "$1" "$2" 2>/dev/null && return 0; sleep 0.1; done; return 1; }

# ---- Crash recovery across processes ----
cat >"$tmp/recovery.sh" <<EOF1
wait_for() { for _ in \$(seq 600); do grep -q "\$1" "\$2" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
"$exe" 2>"$tmp/first.err" & first=\$!
for _ in \$(seq 600); do ls "$recovery"/instance-\$first-*.lock >/dev/null 2>&1 && break; sleep 0.1; done
lock=\$(basename "\$(ls "$recovery"/instance-\$first-*.lock)")
echo "lock=\$lock"
# The snapshot and record the first process would have written for a changed document.
cp "$sample" "$recovery/1700000000-\$first-1.pdf"
python3 - "$recovery/1700000000-\$first-1.json" "\$lock" "$tmp/doc.pdf" <<'PY'
import json, sys
record = {"key": sys.argv[1].rsplit("/", 1)[1][:-5], "name": "doc.pdf", "path": sys.argv[3],
          "saved_at": 1700000000, "encrypted": False, "instance": sys.argv[2]}
open(sys.argv[1], "w").write(json.dumps(record, indent=2, ensure_ascii=False))
PY
# A second snapshot whose writer (another process) still holds its lock.
cp "$sample" "$recovery/1700000001-999-1.pdf"
python3 - "$recovery/1700000001-999-1.json" <<'PY'
import json, sys
record = {"key": "1700000001-999-1", "name": "held.pdf", "path": None, "saved_at": 1700000001,
          "encrypted": False, "instance": "instance-999-0.lock"}
open(sys.argv[1], "w").write(json.dumps(record, indent=2, ensure_ascii=False))
PY
touch "$recovery/instance-999-0.lock"
flock -n "$recovery/instance-999-0.lock" sleep 60 & holder=\$!
sleep 0.5
kill -9 \$first; wait \$first 2>/dev/null
echo "stale_before=\$(ls "$recovery/\$lock" 2>/dev/null | wc -l)"
"$exe" 2>"$tmp/second.err" & second=\$!
wait_for "can be recovered" "$tmp/second.err"
sleep 0.5
echo "stale_after=\$(ls "$recovery/\$lock" 2>/dev/null | wc -l)"
echo "held_lock=\$(ls "$recovery/instance-999-0.lock" 2>/dev/null | wc -l)"
kill \$second \$(pgrep -P \$holder) \$holder
EOF1
timeout 240 xvfb-run -a bash "$tmp/recovery.sh" >"$tmp/recovery.txt" 2>/dev/null
[[ -d "$recovery" && $(stat -c %a "$recovery") == 700 ]] || fail "the Recovery folder is not private"
grep -q "^stale_before=1$" "$tmp/recovery.txt" || fail "the killed process left no lock file: $(cat "$tmp/recovery.txt")"
grep -q "INFO  \[main\] brightfolio::recovery: 1 unsaved documents can be recovered" "$tmp/second.err" \
  || fail "the restart did not offer exactly the killed process's snapshot: $(grep recover "$tmp/second.err")"
grep -q "^stale_after=0$" "$tmp/recovery.txt" || fail "the stale lock file was not deleted"
grep -q "^held_lock=1$" "$tmp/recovery.txt" || fail "a held lock file was deleted"

# ---- Reloading files changed on disk ----
pages "$tmp/w.pdf" 3 && pages "$tmp/big.pdf" 5 && pages "$tmp/seven.pdf" 7
cat >"$tmp/watch.sh" <<EOF2
wait_for() { for _ in \$(seq 600); do grep -q "\$1" "\$2" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
"$exe" "$tmp/w.pdf" 2>"$tmp/watch.err" & app=\$!
wait_for "opened w.pdf (3 pages)" "$tmp/watch.err"
sleep 1
qpdf --empty --pages "$tmp/big.pdf" 1-5 -- "$tmp/new.pdf" && mv "$tmp/new.pdf" "$tmp/w.pdf"
wait_for "reloaded w.pdf (5 pages)" "$tmp/watch.err"
echo "npages=\$(qpdf --show-npages "$tmp/w.pdf")"
# Slowly, in 4 KiB blocks: one reload once the file is whole.
( cat "$tmp/seven.pdf"; head -c 20000 /dev/zero | tr '\0' ' '; printf '\n%%%%EOF\n' ) >"$tmp/slow.pdf"
blocks=\$(( (\$(stat -c %s "$tmp/slow.pdf") + 4095) / 4096 ))
for i in \$(seq 0 \$((blocks - 1))); do dd if="$tmp/slow.pdf" bs=4096 skip=\$i count=1 2>/dev/null; sleep 0.1; done >"$tmp/w.pdf"
wait_for "reloaded w.pdf (7 pages)" "$tmp/watch.err"
sleep 2
# Text over it: never a complete PDF.
printf 'just some text\n' >"$tmp/w.pdf"
sleep 2
kill \$app
EOF2
timeout 240 xvfb-run -a bash "$tmp/watch.sh" >"$tmp/watch.txt" 2>/dev/null
grep -q "reloaded w.pdf (5 pages) after it changed on disk" "$tmp/watch.err" \
  || fail "the replaced file was not reloaded: $(grep -i 'w.pdf' "$tmp/watch.err")"
grep -q "^npages=5$" "$tmp/watch.txt" || fail "qpdf counts $(cat "$tmp/watch.txt")"
[[ $(grep -c "reloaded w.pdf (7 pages)" "$tmp/watch.err") == 1 ]] \
  || fail "the slow write did not reload exactly once: $(grep -c 'reloaded w.pdf' "$tmp/watch.err")"
[[ $(grep -c "reloaded w.pdf" "$tmp/watch.err") == 2 ]] || fail "text over the file reloaded it"
grep -q "Couldn't" "$tmp/watch.err" && fail "a notice was raised: $(grep "Couldn't" "$tmp/watch.err")"

# ---- The last session ----
pages "$tmp/a.pdf" 5 && pages "$tmp/b.pdf" 9 && pages "$tmp/c.pdf" 2
rm -f "$tmp/c.pdf"  # deleted since the session was stored
python3 - "$data/brightfolio-storage.json" "$tmp" <<'PY'
import json, sys
folder = sys.argv[2]
settings = {"reopen_last_session": True,
            "last_session": {"active": folder + "/b.pdf",
                             "files": [{"path": folder + "/a.pdf", "page": 2},
                                       {"path": folder + "/b.pdf", "page": 6},
                                       {"path": folder + "/c.pdf", "page": 0}]}}
json.dump({"brightfolio": json.dumps(settings)}, open(sys.argv[1], "w"))
PY
cat >"$tmp/session.sh" <<EOF3
wait_for() { for _ in \$(seq 600); do grep -q "\$1" "\$2" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
"$exe" "$tmp/a.pdf" 2>"$tmp/session.err" & app=\$!
wait_for "opened a.pdf" "$tmp/session.err"
sleep 2
kill \$app
EOF3
timeout 240 xvfb-run -a bash "$tmp/session.sh" >/dev/null 2>&1
[[ $(grep -c "opened a.pdf (5 pages)" "$tmp/session.err") == 1 ]] || fail "a.pdf was not opened exactly once"
grep -q "opened b.pdf (9 pages)" "$tmp/session.err" || fail "b.pdf was not reopened: $(cat "$tmp/session.err")"
grep -q "reopened $tmp/b.pdf on page 7$" "$tmp/session.err" || fail "b.pdf is not on page 7"
grep -q "reopened $tmp/a.pdf" "$tmp/session.err" && fail "the command-line file was taken from the session"
grep -qi "c.pdf" "$tmp/session.err" && fail "the deleted file was mentioned: $(grep c.pdf "$tmp/session.err")"

(( failures == 0 )) && echo "all never-lose-work checks passed"
exit $(( failures > 0 ))
