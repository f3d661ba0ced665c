#!/usr/bin/env bash
# Runs the real program under a virtual X server: version, rotated logs with
# the renderer lines (Vulkan on lavapipe, OpenGL, the OpenGL fallback),
# portable mode and the single-instance hand-off. Exit 77 skips.
set -uo pipefail
exe=$(readlink -f "$1")
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is missing"; exit 77; }

tmp=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --version touches nothing.
mkdir -p "$tmp/empty"
out=$(HOME="$tmp/empty" XDG_CONFIG_HOME="$tmp/empty" XDG_DATA_HOME="$tmp/empty" XDG_RUNTIME_DIR="$tmp/empty" \
      LOCALAPPDATA= "$exe" --version extra)
[[ "$out" == "brightfolio 0.13.0" ]] || fail "version printed '$out'"
[[ -z "$(find "$tmp/empty" -mindepth 1)" ]] || fail "--version created files"

export HOME="$tmp/home" LOCALAPPDATA="$tmp/local" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
logs="$LOCALAPPDATA/PDF Quillora/data/logs"

run_for() {  # seconds, env..., then arguments after --
  local seconds=$1; shift
  timeout -s TERM "$seconds" xvfb-run -a env "$@" >"$tmp/out.txt" 2>"$tmp/err.txt"
}

run_for 5 "$exe"
grep -q "renderer: Vulkan.*; adapter: llvmpipe.*(CPU, vulkan); max_texture_dimension_2d: " "$logs/brightfolio.log" \
  || fail "no Vulkan renderer line: $(cat "$logs/brightfolio.log")"
run_for 5 BRIGHTFOLIO_RENDERER=gl "$exe"
grep -q "renderer: OpenGL (llvmpipe" "$logs/brightfolio.log" || fail "no OpenGL renderer line"
timeout -s TERM 8 xvfb-run -a bash -c "VK_ICD_FILENAMES=/nonexistent '$exe' & sleep 4; xwininfo -root -tree" \
  >"$tmp/tree.txt" 2>/dev/null
grep -q '"PDF Quillora"' "$tmp/tree.txt" || fail "no window after the OpenGL fallback"
grep -q "ERROR \[main\] brightfolio: the Vulkan renderer didn't start.*using OpenGL instead" "$logs/brightfolio.log" \
  || fail "no fallback record"
for f in brightfolio.log brightfolio.1.log brightfolio.2.log; do
  [[ -f "$logs/$f" ]] || fail "missing $f"
  grep -qvP '^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (ERROR|WARN |INFO |DEBUG|TRACE) \[[^]]+\] [^:]+: ' "$logs/$f" \
    && fail "a line of $f is not a record: $(cat "$logs/$f")"
done
grep -q "PDF Quillora 0.13.0, log file $logs/brightfolio.log" "$logs/brightfolio.log" || fail "no log-file record"

VK_ICD_FILENAMES=/nonexistent BRIGHTFOLIO_RENDERER=vulkan timeout 20 xvfb-run -a "$exe" >/dev/null 2>"$tmp/err.txt"
code=$?
[[ $code == 1 ]] || fail "forced Vulkan exited with $code"
grep -q "^Error: the Vulkan renderer didn't start" "$tmp/err.txt" || fail "no Error line: $(cat "$tmp/err.txt")"

# The window comes back at its stored size.
printf '%s' '{"window":"[Brightfolio][Window]\nPos=0,0\nSize=1000,700\nMaximized=0\n\n"}' \
  >"$LOCALAPPDATA/PDF Quillora/data/brightfolio-storage.json"
timeout -s TERM 8 xvfb-run -a bash -c "'$exe' & sleep 4; xwininfo -root -tree" >"$tmp/tree.txt" 2>/dev/null
grep -q '"PDF Quillora": .* 1000x700+' "$tmp/tree.txt" || fail "the stored window size was not used: $(grep Quillora "$tmp/tree.txt")"

# Portable mode.
mkdir -p "$tmp/port" && cp "$exe" "$tmp/port/brightfolio" && touch "$tmp/port/portable.txt"
run_for 4 "$tmp/port/brightfolio"
[[ -f "$tmp/port/PDF QuilloraData/logs/brightfolio.log" ]] || fail "no portable log"
rm -rf "$tmp/port/PDF QuilloraData" && echo file >"$tmp/port/PDF QuilloraData"
run_for 4 "$tmp/port/brightfolio"
grep -q "portable mode is off: $tmp/port/portable.txt was found, but $tmp/port/PDF QuilloraData can't be written (" \
  "$logs/brightfolio.log" || fail "no portable-off record"

# Single instance.
cat >"$tmp/client.py" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sys.argv[1])
s.settimeout(10)
try:
    s.sendall(sys.argv[2].encode().decode("unicode_escape").encode("latin-1"))
except OSError:
    pass
try:
    s.shutdown(socket.SHUT_WR)
except OSError:
    pass
data = b""
try:
    while True:
        chunk = s.recv(64)
        if not chunk:
            break
        data += chunk
except OSError:
    pass
sys.stdout.write(repr(data))
PY
cat >"$tmp/single.sh" <<EOF2
sock="$XDG_RUNTIME_DIR/PDF Quillora/instance.sock"
wait_socket() { for i in \$(seq 600); do [[ -S "\$sock" ]] && return; sleep 0.1; done; }
wait_windows() { for i in \$(seq 600); do [[ \$(xwininfo -root -tree | grep -c '"PDF Quillora"') -ge \$1 ]] && return; sleep 0.1; done; }
"$exe" 2>"$tmp/a.err" & a=\$!
wait_socket
wait_windows 1
"$exe" /tmp/a.pdf; echo "handoff=\$?"
sleep 1
echo "windows=\$(xwininfo -root -tree | grep -c '"PDF Quillora"')"
echo "good=\$(python3 "$tmp/client.py" "\$sock" '{"open":["/x"]}\n')"
echo "empty=\$(python3 "$tmp/client.py" "\$sock" '{"open":[]}\n')"
echo "number=\$(python3 "$tmp/client.py" "\$sock" '{"open":[1]}\n')"
echo "array=\$(python3 "$tmp/client.py" "\$sock" '[]\n')"
echo "huge=\$(python3 -c 'print("[" * 2097152)' > "$tmp/huge"; python3 - "\$sock" "$tmp/huge" <<'PY2'
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM); s.connect(sys.argv[1]); s.settimeout(10)
try: s.sendall(open(sys.argv[2], "rb").read())
except OSError: pass
try: print(repr(s.recv(64)))
except OSError as e: print(repr(b""))
PY2
)"
kill -9 \$a; wait \$a 2>/dev/null
"$exe" /tmp/b.pdf & b=\$!
# The stale socket is replaced once the new instance listens.
for i in \$(seq 300); do
  relisten=\$(python3 "$tmp/client.py" "\$sock" '{"open":["/y"]}\n')
  [[ "\$relisten" == "b'ok\\\\n'" ]] && break
  sleep 0.1
done
echo "relisten=\$relisten"
wait_windows 1
"$exe" --new-window & c=\$!
wait_windows 2
echo "windows2=\$(xwininfo -root -tree | grep -c '"PDF Quillora"')"
kill \$b \$c
EOF2
timeout 240 xvfb-run -a bash "$tmp/single.sh" >"$tmp/single.txt" 2>/dev/null
cat "$tmp/single.txt"
grep -q "^handoff=0$" "$tmp/single.txt" || fail "the second launch did not hand off"
grep -q "^windows=1$" "$tmp/single.txt" || fail "a second window appeared"
grep -q "^good=b'ok\\\\n'$" "$tmp/single.txt" || fail "a good request was not confirmed"
for k in empty number array huge; do grep -q "^$k=b''$" "$tmp/single.txt" || fail "request '$k' got a reply"; done
grep -q "^relisten=b'ok\\\\n'$" "$tmp/single.txt" || fail "no new listener after the first instance died"
grep -q "^windows2=2$" "$tmp/single.txt" || fail "--new-window gave no second window"
grep -q "INFO  \[main\] brightfolio: a later launch asked to open /tmp/a.pdf" "$tmp/a.err" \
  || fail "the running window did not take the handed-over file"

# A control file that can't be written ends the start before any window, with the error.
timeout 20 xvfb-run -a "$exe" --control "$tmp/c/ctl.json" >/dev/null 2>"$tmp/err.txt"
code=$?
[[ $code == 1 ]] || fail "--control exited with $code"
grep -q "^Error: --control $tmp/c/ctl.json: .*Use a control file in a folder only you can write, such as ~/.brightfolio-control.json$" \
  "$tmp/err.txt" || fail "no control-file error: $(cat "$tmp/err.txt")"
[[ ! -e "$tmp/c/ctl.json" ]] || fail "a control file appeared in a missing folder"

# Files become tabs: from the command line before the first frame, then from a
# later launch through the open worker; a file already shown is not opened again.
sample=$(readlink -f "$(dirname "$0")/../../../samples/sample.pdf")
cp "$sample" "$tmp/one.pdf" && cp "$sample" "$tmp/two.pdf"
cat >"$tmp/tabs.sh" <<EOF3
sock="$XDG_RUNTIME_DIR/PDF Quillora/instance.sock"
wait_socket() { for i in \$(seq 600); do [[ -S "\$sock" ]] && return; sleep 0.1; done; }
wait_windows() { for i in \$(seq 600); do [[ \$(xwininfo -root -tree | grep -c '"PDF Quillora"') -ge \$1 ]] && return; sleep 0.1; done; }
"$exe" "$tmp/one.pdf" 2>"$tmp/tabs.err" & a=\$!
wait_socket
wait_windows 1
"$exe" "$tmp/two.pdf" "$tmp/./one.pdf"
for i in \$(seq 600); do grep -q "opened two.pdf" "$tmp/tabs.err" && break; sleep 0.1; done
sleep 1
kill \$a
EOF3
timeout 240 xvfb-run -a bash "$tmp/tabs.sh" >/dev/null 2>&1
grep -q "brightfolio: opened one.pdf (1 pages) in tab 1$" "$tmp/tabs.err" || fail "the command-line file is not a tab: $(cat "$tmp/tabs.err")"
grep -q "brightfolio: opened two.pdf (1 pages) in tab 2$" "$tmp/tabs.err" || fail "the handed-over file is not a tab"
[[ $(grep -c "opened one.pdf" "$tmp/tabs.err") == 1 ]] || fail "a file already shown was opened again"

(( failures == 0 )) && echo "all window checks passed"
exit $(( failures > 0 ))
