#!/usr/bin/env bash
# Runs the real program under a virtual X server: a snapshot left by a
# process killed with -9 is offered at the next start, but not while its
# writer's lock is held; files replaced on disk reload (once for a slow
# write, never for text); the settings are saved when the window closes, in
# a private file, as their own sorted compact text; the last session reopens
# its files on their pages. Exit 77 skips.
set -uo pipefail
exe=$(readlink -f "$1")
for tool in xvfb-run python3 qpdf flock xdotool; do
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

# ---- Settings and the last session, across orderly restarts ----
# A window manager's close request (WM_DELETE_WINDOW), so the program saves and ends.
cat >"$tmp/close_window.py" <<'PY'
import ctypes, sys
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
event = Event()
event.client.type = 33  # ClientMessage
event.client.window = int(sys.argv[1])
event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.client.format = 32
event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, event.client.window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
PY
# run_and_close log arguments...: starts the program, waits for its window and
# what it logs at start, then closes the window and waits for the end.
cat >"$tmp/run_and_close.sh" <<'EOF4'
log=$1; shift
"$@" 2>"$log" & app=$!
for _ in $(seq 600); do
  w=$(xdotool search --name '^PDF Quillora$' 2>/dev/null | head -1)
  [[ -n "$w" ]] && break
  sleep 0.1
done
sleep 2
python3 "$(dirname "$0")/close_window.py" "$w"
for _ in $(seq 600); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && { echo "the window did not close"; kill -9 $app; }
EOF4
storage="$data/brightfolio-storage.json"
settings_text() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["brightfolio"], end="")' "$storage"; }
rm -f "$storage"
timeout 120 xvfb-run -a bash "$tmp/run_and_close.sh" "$tmp/run0.err" "$exe" >>"$tmp/session.txt" 2>&1
[[ -f "$storage" && $(stat -c %a "$storage") == 600 ]] || fail "the new settings file is not 0600: $(stat -c %a "$storage" 2>&1)"
settings_text >"$tmp/settings.json"
[[ "$(python3 -c 'import json,sys; t=open(sys.argv[1],encoding="utf-8").read(); print(json.dumps(json.loads(t), sort_keys=True, separators=(",",":"), ensure_ascii=False) == t)' "$tmp/settings.json")" == True ]] \
  || fail "the settings text is not its own sorted compact form: $(head -c 300 "$tmp/settings.json")"
if command -v jq >/dev/null; then
  [[ "$(jq -S -c . "$tmp/settings.json")" == "$(jq -c . "$tmp/settings.json")" ]] || fail "jq sorts the keys differently"
fi
python3 - "$tmp/settings.json" <<'PY' || fail "the fresh settings lack a default"
import json, sys
s = json.load(open(sys.argv[1]))
assert list(s)[0] == "actions" and list(s)[-1] == "units"
assert s["theme"] == "Light" and s["javascript"] is True and s["default_zoom"] == "fit-width"
PY

pages "$tmp/a.pdf" 5 && pages "$tmp/b.pdf" 9 && pages "$tmp/c.pdf" 2
rm -f "$tmp/c.pdf"  # deleted since the session was stored
python3 - "$storage" "$tmp" <<'PY'
import json, sys
store = json.load(open(sys.argv[1]))
settings = json.loads(store["brightfolio"])
folder = sys.argv[2]
settings["reopen_last_session"] = True
settings["last_session"] = {"active": folder + "/b.pdf",
                            "files": [{"path": folder + "/a.pdf", "page": 2},
                                      {"path": folder + "/b.pdf", "page": 11},
                                      {"path": folder + "/c.pdf", "page": 0}]}
store["brightfolio"] = json.dumps(settings)
open(sys.argv[1], "w").write(json.dumps(store))
PY
timeout 120 xvfb-run -a bash "$tmp/run_and_close.sh" "$tmp/run1.err" "$exe" "$tmp/a.pdf" >>"$tmp/session.txt" 2>&1
[[ $(grep -c "opened a.pdf (5 pages)" "$tmp/run1.err") == 1 ]] || fail "a.pdf was not opened exactly once"
grep -q "opened b.pdf (9 pages)" "$tmp/run1.err" || fail "b.pdf was not reopened: $(cat "$tmp/run1.err")"
grep -q "reopened $tmp/b.pdf on page 9$" "$tmp/run1.err" || fail "b.pdf is not on its last page"
grep -q "reopened $tmp/a.pdf" "$tmp/run1.err" && fail "the command-line file was taken from the session"
grep -q "c.pdf" "$tmp/run1.err" && fail "the deleted file was mentioned: $(grep c.pdf "$tmp/run1.err")"
[[ $(stat -c %a "$storage") == 600 ]] || fail "the settings file lost its mode"
# The session the close stored is what the next start reopens.
timeout 120 xvfb-run -a bash "$tmp/run_and_close.sh" "$tmp/run2.err" "$exe" >>"$tmp/session.txt" 2>&1
grep -q "reopened $tmp/a.pdf on page 1$" "$tmp/run2.err" || fail "a.pdf was not reopened: $(cat "$tmp/run2.err")"
grep -q "reopened $tmp/b.pdf on page 9$" "$tmp/run2.err" || fail "b.pdf was not reopened on page 9"
grep -q "the window did not close" "$tmp/session.txt" && fail "a window did not close on request"

(( failures == 0 )) && echo "all never-lose-work checks passed"
exit $(( failures > 0 ))
