#!/usr/bin/env bash
# Installs what is missing, builds Pelu and starts it. Without an X display it
# starts a virtual one (Xvfb) with a window manager and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh pelu
BUILD_DIR=${PELU_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ]; then
  exec 3< <(Xvfb -displayfd 1 -screen 0 1440x900x24 -nolisten tcp 2>/dev/null)
  read -r number <&3
  export DISPLAY=":$number"
  echo "pelu: no X display was set; started a virtual one (Xvfb) on $DISPLAY"
  openbox >/dev/null 2>&1 &
  (sleep 1; trayer --edge top --align right --widthtype request >/dev/null 2>&1) &
fi
exec "$BUILD_DIR/pelu" "$@"
