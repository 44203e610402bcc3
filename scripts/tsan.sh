#!/usr/bin/env bash
# Builds the serial, link and process tests with ThreadSanitizer and runs them:
# scripts/tsan.sh [build-dir]. Qt comes uninstrumented from Debian, so its own accesses are left
# out (the serial component marks Qt's event hand-off itself). Reports go to files in the build
# dir, also those of the programs the process tests start; any report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-tsan}
"$root/scripts/install-deps.sh"
start=$SECONDS
cmake -S "$root" -B "$dir" -G Ninja -DQUENBY_SANITIZE_THREAD=ON -DQUENBY_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build "$dir" --parallel "$(nproc)" --target test_platform test_link test_process
built=$SECONDS
rm -f "$dir"/tsan-report.*
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1:log_path=$dir/tsan-report"
status=0
ctest --test-dir "$dir" -L '^test_(platform|link|process)$' --output-on-failure --parallel "$(nproc)" || status=$?
echo "ThreadSanitizer: build $((built - start)) s, tests $((SECONDS - built)) s"
if compgen -G "$dir/tsan-report.*" >/dev/null; then
    cat "$dir"/tsan-report.*
    echo "ThreadSanitizer reported the above"
    exit 1
fi
exit "$status"
