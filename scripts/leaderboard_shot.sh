#!/usr/bin/env bash
# Takes the README's picture of the leaderboard: a service on a loopback port with a made-up
# group table, a group page and the front page in headless Chromium at a phone's size.
# Usage: scripts/leaderboard_shot.sh   (needs `make release`; writes docs/leaderboard_*.png)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=build/release/server/brinewake-scores
TMP=$(mktemp -d /tmp/brinewake-shot-XXXXXX)
PORT=$((20000 + RANDOM % 20000))
"$BIN" --listen "127.0.0.1:$PORT" --db "sqlite:$TMP/s.db" --post-rate 0 2>"$TMP/log" &
PID=$!
trap 'kill $PID 2>/dev/null; wait $PID 2>/dev/null; rm -rf "$TMP"' EXIT
for _ in $(seq 100); do curl -sf "http://127.0.0.1:$PORT/healthz" >/dev/null && break; sleep 0.05; done
post() {  # name score rank grp
  local h; h=$(printf '%s' "$1$2$3$4"40717 | md5sum | cut -c1-32)
  curl -s --data-urlencode "name=$1" -d "score=$2&rank=$3&grp=$4&hash=$h" \
    "http://127.0.0.1:$PORT/game_images/brinewake/PHPGroups/postScoreGroups.php?" >/dev/null
}
i=0
for n in "MARLOW" "KESTREL" "ANN" "BOB" "DEPTH 9" "QUILL" "HARROW" "SEAFOAM" "TIDE" "OKAFOR" "LUND" "REEF"; do
  post "$n" $((98000 - i * 6850)) $((11 - i)) 42
  i=$((i + 1))
done
for g in 3 7 19 42 64; do post "CREW$g" $((1000 * g)) 2 "$g"; done
FLAGS="--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking --disable-component-update --disable-sync --user-data-dir=$TMP/profile"
[ "$(id -u)" -eq 0 ] && FLAGS="$FLAGS --no-sandbox"
chromium $FLAGS --window-size=412,915 --screenshot=docs/leaderboard_group.png "http://127.0.0.1:$PORT/group/42" 2>/dev/null
chromium $FLAGS --window-size=412,915 --screenshot=docs/leaderboard_groups.png "http://127.0.0.1:$PORT/" 2>/dev/null
echo "wrote docs/leaderboard_group.png and docs/leaderboard_groups.png"
