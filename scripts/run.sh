#!/usr/bin/env bash
# Installs what is missing, builds, and runs TRUX. With no argument it opens
# a demo folder of sample archives that the build makes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --progress "$top/build"
if [ $# -eq 0 ]; then
  "$top/scripts/make-demo.sh" "$top/demo"
  cd "$top/demo"
fi
# The build directory holds trux.cfg, TRUX.hlp and trux.ini; TRUX finds them
# on the PATH, as it finds the archivers and their adapters.
export PATH="$top/build:$top/build/adapters:$PATH"
exec "$top/build/trux" "$@"
