#!/usr/bin/env bash
# Runs a window test on a virtual display of its own. Test programs run side by side; on one shared
# display the windows of one program lie over another's, and a test that asks which window is in
# front at a point sees a stranger's. Without Xvfb the program runs on the display it was given.
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then exec "$@"; fi

ready=$(mktemp)
# -displayfd: the server picks a free display number itself and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 1 200); do
  [[ -s "$ready" ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
number=$(head -n1 "$ready" | tr -dc '0-9')
if [[ -z "$number" ]]; then
  echo "own_display.sh: the virtual display did not start" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
