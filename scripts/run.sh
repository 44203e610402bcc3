#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quenby310VQ (arguments go to the program), or with
# --80 as the first argument the 8.0 program Quenby310VQ80.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
program="$root/build/frontend/Quenby310VQ"
if [ "${1:-}" = "--80" ]; then
    shift
    program="$root/build/edition80/Quenby310VQ80"
fi
if [ ! -x "$program" ]; then
    echo "run.sh: $program was not built." >&2
    exit 1
fi
# The program is a desktop window; without a display say so instead of leaving Qt to fail.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session." >&2
    exit 1
fi
exec "$program" "$@"
