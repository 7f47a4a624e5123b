#!/usr/bin/env bash
# Configures and builds VELTA into build/ (or $VELTA_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELTA_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
# The scripts build with the toolchain install-deps.sh installs, so a warning is an error here
# (and in CI, which runs scripts/test.sh); a plain cmake configure only shows warnings.
# -g1: line tables, enough for a backtrace and a profiler, at a fraction of the compile and link
# time of full debug information (configure a folder of your own with -g for a debugger).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTA_WERROR=ON \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j "$(nproc)"
