#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program (arguments go to the program).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
program="$root/build/frontend/Quenby310VQ"
if [ ! -x "$program" ]; then
    echo "The main window is not built yet; the engine libraries and tests are." >&2
    exit 0
fi
exec "$program" "$@"
