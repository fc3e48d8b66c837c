#!/usr/bin/env bash
# CPU used by wrenfd82 while the main screen waits for a key (the clock still ticking on
# screen), over 10 seconds, in a detached tmux of 80 x 25. Usage: bench/idle_cpu.sh [build dir]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'tmux -L wren-idle kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
"$build/wren_make_demo" "$work/demo"
cd "$work/demo"
tmux -L wren-idle new-session -d -s idle -x 80 -y 25 "WRENFOLD_COM1= exec $build/wrenfd82"
sleep 1
tmux -L wren-idle send-keys -t idle Enter   # past the notice of the missing modem
sleep 1
pid=$(tmux -L wren-idle list-panes -t idle -F '#{pane_pid}')
ticks=$(getconf CLK_TCK)
read_cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(read_cpu)
first=$(tmux -L wren-idle capture-pane -p -t idle | head -1)
sleep 10
after=$(read_cpu)
last=$(tmux -L wren-idle capture-pane -p -t idle | head -1)
awk -v b="$before" -v a="$after" -v t="$ticks" \
  'BEGIN { printf "idle CPU over 10 s: %.2f %% of one core\n", (a - b) / t / 10 * 100 }'
echo "clock before: ${first:70:8}  after: ${last:70:8}"
tmux -L wren-idle send-keys -t idle M-x
