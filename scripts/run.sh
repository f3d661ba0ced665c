#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillora on the bundled sample PDF.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
app="$root/build/release/apps/brightfolio/brightfolio"
if [[ -x "$app" ]]; then
  exec "$app" "$root/samples/sample.pdf" "$@"
fi
echo "The libraries are built, but the Quillora window is not built yet: there is no viewer to start."
