#!/usr/bin/env bash
# Installs what is missing, builds Pelu and starts it. Without an X display it
# starts a virtual one (Xvfb) with a window manager and a tray, says so, and
# ends them once Pelu has ended. Ctrl+C or SIGTERM to this script stop Pelu
# cleanly first, then those helpers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh pelu
BUILD_DIR=${PELU_BUILD_DIR:-build}
if [ -n "${DISPLAY:-}" ]; then
  exec "$BUILD_DIR/pelu" "$@"
fi

helpers=()
scratch=$(mktemp -d)
stop_helpers() {
  local i
  for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do
    kill -TERM "${helpers[i]}" 2>/dev/null || true
  done
  for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do
    wait "${helpers[i]}" 2>/dev/null || true
  done
  helpers=()
  rm -rf "$scratch"
}
trap stop_helpers EXIT

# The helpers run in sessions of their own: Ctrl+C in the terminal reaches
# Pelu (and this script), not the X server Pelu still needs while it stops.
setsid Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null </dev/null &
helpers+=($!)
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
  echo "pelu: could not start a virtual X display (Xvfb)" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$scratch/display")"
echo "pelu: no X display was set; started a virtual one (Xvfb) on $DISPLAY"
# Openbox runs its start-up command once it has finished starting: a bar
# mapped before then may never be framed.
setsid openbox --startup "touch '$scratch/wm-started'" >/dev/null 2>&1 </dev/null &
helpers+=($!)
for _ in $(seq 300); do
  [ -e "$scratch/wm-started" ] && break
  sleep 0.1
done
setsid trayer --edge top --align right --widthtype request >/dev/null 2>&1 </dev/null &
helpers+=($!)

"$BUILD_DIR/pelu" "$@" &
pelu=$!
# Passed on as exec would: Pelu stops cleanly on SIGTERM and SIGINT.
trap 'kill -TERM "$pelu" 2>/dev/null || true' INT TERM HUP
status=0
while :; do
  wait "$pelu" && status=0 || status=$?
  kill -0 "$pelu" 2>/dev/null || break
done
trap - INT TERM HUP
exit "$status"
