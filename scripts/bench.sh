#!/usr/bin/env bash
# Times our jobs against peer programs doing the same job on the same files
# and prints one table of ratios (ours / peer: below 1 we are faster), with
# the median over the files. A measurement, never a pass/fail test.
#
#   scripts/bench.sh                 samples/ and every PDF of ../shared/corpus/
#   scripts/bench.sh FILE...         just these files
#   BENCH_REPS=5 scripts/bench.sh    repetitions per measurement (median; 3)
#
# Needs mutool, pdftotext and qpdf; builds build/bench (Release, benchmarks on).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/bench"
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILL_BENCH=ON >/dev/null
fi
cmake --build "$dir" -- -j"${BENCH_JOBS:-6}" side_by_side_bench >/dev/null
for tool in mutool pdftotext qpdf; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 2; }
done

files=("$@")
if [[ ${#files[@]} -eq 0 ]]; then
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$root/samples" "$root/../shared/corpus" -name '*.pdf' -type f -print0 2>/dev/null | sort -z)
fi

python3 - "$dir/bench/side_by_side_bench" "${BENCH_REPS:-3}" "${files[@]}" <<'PY'
import re, statistics, subprocess, sys, time

ours, reps, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
LIMIT = 60  # seconds a single run may take

def run(cmd):
    """(whole-process seconds, stdout+stderr) of one run, or None when it fails."""
    start = time.perf_counter()
    try:
        p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=LIMIT)
    except (subprocess.TimeoutExpired, OSError):
        return None
    spent = time.perf_counter() - start
    return (spent, p.stdout.decode("utf-8", "replace")) if p.returncode == 0 else None

def median_of(cmd, parse=None):
    """Median whole-process time and median parsed in-process time."""
    whole, inner = [], []
    for _ in range(reps):
        r = run(cmd)
        if r is None:
            return None
        whole.append(r[0])
        if parse:
            v = parse(r[1])
            if v is None:
                return None
            inner.append(v)
    return statistics.median(whole), (statistics.median(inner) if inner else None)

def our_seconds(out):
    try:
        return float(out.strip().splitlines()[-1])
    except (ValueError, IndexError):
        return None

def mutool_seconds(out):
    m = re.search(r"^total (\d+)ms", out, re.M)
    return int(m.group(1)) / 1000.0 if m else None

rows = [
    ("page 1, 72 dpi, in process (mutool draw)", []),
    ("page 1, 72 dpi, whole process (mutool draw)", []),
    ("page 1, 150 dpi, in process (mutool draw)", []),
    ("page 1, 150 dpi, whole process (mutool draw)", []),
    ("all pages, 150 dpi, 1 worker (mutool draw)", []),
    ("all pages, 150 dpi, 15 workers (mutool draw)", []),
    ("all pages, 150 dpi, 15 workers / 1 worker", []),
    ("whole-document text (pdftotext)", []),
    ("open and load every object (qpdf --check)", []),
]
ratio = {name: values for name, values in rows}

pages_of = {}  # file -> pages, as mutool counted them

def add(name, a, b):
    if a is not None and b is not None and b > 0:
        ratio[name].append((a / b, pages_of.get(current, 0)))

def mutool_pages(out):
    m = re.search(r"^total \d+ms .*/ (\d+) pages", out, re.M)
    return int(m.group(1)) if m else None

for n, f in enumerate(files, 1):
    print(f"[{n}/{len(files)}] {f}", file=sys.stderr)
    current = f
    counted = run(["mutool", "draw", "-s", "t", "-r", "1", f])
    pages_of[f] = (counted and mutool_pages(counted[1])) or 0
    for dpi in (72, 150):
        o = median_of([ours, "--once", "page1", f, str(dpi)], our_seconds)
        m = median_of(["mutool", "draw", "-s", "t", "-r", str(dpi), f, "1"], mutool_seconds)
        if o and m:
            add(f"page 1, {dpi} dpi, in process (mutool draw)", o[1], m[1])
            add(f"page 1, {dpi} dpi, whole process (mutool draw)", o[0], m[0])
    one = median_of([ours, "--once", "all", f, "150", "1"], our_seconds)
    many = median_of([ours, "--once", "all", f, "150", "15"], our_seconds)
    m = median_of(["mutool", "draw", "-s", "t", "-r", "150", f], mutool_seconds)
    if m:
        add("all pages, 150 dpi, 1 worker (mutool draw)", one and one[1], m[0])
        add("all pages, 150 dpi, 15 workers (mutool draw)", many and many[1], m[0])
    if one and many:
        add("all pages, 150 dpi, 15 workers / 1 worker", many[1], one[1])
    o = median_of([ours, "--once", "text", f])
    p = median_of(["pdftotext", f, "/dev/null"])
    if o and p:
        add("whole-document text (pdftotext)", o[0], p[0])
    o = median_of([ours, "--once", "objects", f])
    q = median_of(["qpdf", "--check", f])
    if o and q:
        add("open and load every object (qpdf --check)", o[0], q[0])

print(f"ours / peer, lower is better; median of {reps} runs per file, then over the files")
print("(in process: our open and job against mutool's page time; all pages: our service")
print("against the whole mutool process)")
print()
print("| job (peer) | files | median | best | worst | files of 30+ pages | their median |")
print("|---|---:|---:|---:|---:|---:|---:|")
for name, values in rows:
    all_r = [r for r, _ in values]
    long_r = [r for r, p in values if p >= 30]
    cells = [str(len(all_r))]
    cells += [f"{statistics.median(all_r):.2f}", f"{min(all_r):.2f}", f"{max(all_r):.2f}"] if all_r else ["-"] * 3
    cells += [str(len(long_r)), f"{statistics.median(long_r):.2f}" if long_r else "-"]
    print(f"| {name} | " + " | ".join(cells) + " |")
PY
