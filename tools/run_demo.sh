#!/usr/bin/env bash
# make run: starts the demo's remote system on a free loopback port, points the demo's phone
# book at it, runs wrenfd82 in the demo directory, and stops the remote system when the
# program ends. Usage: tools/run_demo.sh [build dir] [demo dir]
set -euo pipefail
build=$(realpath "${1:-build}")
demo=${2:-demo}
log=$(mktemp)
# The system's file section, for the terminal's transfers: downloads come from it and uploads
# land in it.
"$build/wren_remote" --files "$(realpath -m "$demo")/BBSFILES" >"$log" &
remote=$!
trap 'kill "$remote" 2>/dev/null || true; wait "$remote" 2>/dev/null || true; rm -f "$log"' EXIT
port=""
for _ in $(seq 50); do
  port=$(sed -n 's/^wren_remote: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the demo's remote system did not start" >&2
  exit 1
fi
"$build/wren_make_demo" "$demo" "$port"
cd "$demo"
# Labels and the printer echo as PDF files in demo/PRINTS, unless a printer is set already.
WRENFOLD_PRINTER=${WRENFOLD_PRINTER:-pdf:PRINTS} "$build/wrenfd82"
