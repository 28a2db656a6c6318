#!/usr/bin/env bash
# brinewake-scores beside its peers, in one run on this machine, each peer started here on a
# loopback port and stopped at the end:
#   - table downloads: 32 keep-alive connections asking for a full group table, against nginx
#     serving the same bytes as a static file;
#   - durable posts: SQLite and PostgreSQL (each "done" after its commit is on disk), against Redis
#     ZADD with appendfsync always; with p50 and p99 latency.
# Usage: bench/scores_peers.sh [SECONDS]   (default 10 s per measurement; needs `make release`)
set -euo pipefail
cd "$(dirname "$0")/.."
SECS=${1:-10}
BIN=build/release/server/brinewake-scores
[ -x "$BIN" ] || { echo "scores_peers: build it first: make release" >&2; exit 2; }
for tool in wrk nginx redis-server redis-benchmark md5sum curl; do
  command -v "$tool" >/dev/null || { echo "scores_peers: $tool is missing (scripts/setup installs it)" >&2; exit 2; }
done
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort | tail -1)

TMP=$(mktemp -d /tmp/brinewake-bench-XXXXXX)
PIDS=()
PG_STOP=""
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ -n "$PG_STOP" ]; then eval "$PG_STOP" >/dev/null 2>&1 || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null ||
              echo $((20000 + RANDOM % 20000)); }
wait_http() { for _ in $(seq 200); do curl -sf "$1" >/dev/null 2>&1 && return 0; sleep 0.05; done; echo "no answer from $1" >&2; return 1; }

SECRET=40717
POST_PATH=/game_images/brinewake/PHPGroups/postScoreGroups.php
TABLE_PATH=/game_images/brinewake/PHPGroups/getHighscoreGroups.php
sign() { printf '%s' "$1$2$3$4$SECRET" | md5sum | cut -c1-32; }

# 200 signed posts over all groups, for the post benchmark's rotation.
{
  echo 'local bodies = {'
  for i in $(seq 0 199); do
    g=$((i % 100)); s=$((1000 + i)); r=$((i % 12)); n="W$i"
    echo "  \"name=$n&score=$s&rank=$r&grp=$g&hash=$(sign "$n" "$s" "$r" "$g")\","
  done
  echo '}'
  cat <<'LUA'
local i = 0
request = function()
  i = i % #bodies + 1
  return wrk.format("POST", nil, {["Content-Type"] = "application/x-www-form-urlencoded"}, bodies[i])
end
LUA
} > "$TMP/post.lua"
cat > "$TMP/table.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "limit=100&grp=7"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA

start_service() {  # db port
  "$BIN" --listen "127.0.0.1:$2" --db "$1" --post-rate 0 --threads 128 2>"$TMP/service-$2.log" &
  PIDS+=($!)
  wait_http "http://127.0.0.1:$2/healthz"
}

# wrk's summary as "rate p50 p99".
wrk_line() { awk '/Requests\/sec/ {r=$2} /^ +50%/ {p50=$2} /^ +99%/ {p99=$2} END {print r, p50, p99}'; }

report() { printf '%-46s %12s req/s   p50 %-9s p99 %s\n' "$1" "$2" "$3" "$4"; }

echo "scores_peers: $SECS s per measurement, 32 connections, $(nproc) cores"

# --- table downloads ---
SQ_PORT=$(free_port)
start_service "sqlite:$TMP/bench.db" "$SQ_PORT"
for i in $(seq 0 99); do
  n="T$i"; s=$((100000 - i)); r=$((i % 12))
  curl -s -d "name=$n&score=$s&rank=$r&grp=7&hash=$(sign "$n" "$s" "$r" 7)" "http://127.0.0.1:$SQ_PORT$POST_PATH?" >/dev/null
done
curl -s -d "limit=100&grp=7" "http://127.0.0.1:$SQ_PORT$TABLE_PATH" > "$TMP/table.txt"
mkdir -p "$TMP/www" && cp "$TMP/table.txt" "$TMP/www/table.txt"
NG_PORT=$(free_port)
cat > "$TMP/nginx.conf" <<CONF
worker_processes auto;
pid $TMP/nginx.pid;
error_log $TMP/nginx-error.log;
$( [ "$(id -u)" -eq 0 ] && echo "user root;" )
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 1000000;
  client_body_temp_path $TMP/nginx-body;
  proxy_temp_path $TMP/nginx-proxy;
  fastcgi_temp_path $TMP/nginx-fastcgi;
  uwsgi_temp_path $TMP/nginx-uwsgi;
  scgi_temp_path $TMP/nginx-scgi;
  server { listen 127.0.0.1:$NG_PORT; root $TMP/www; }
}
CONF
nginx -c "$TMP/nginx.conf" -g 'daemon off;' 2>"$TMP/nginx-start.log" &
PIDS+=($!)
wait_http "http://127.0.0.1:$NG_PORT/table.txt"
echo "table: $(wc -c < "$TMP/table.txt") bytes, 100 rows"

read -r r p50 p99 < <(wrk -t4 -c32 -d"${SECS}s" --latency -s "$TMP/table.lua" "http://127.0.0.1:$SQ_PORT$TABLE_PATH" | wrk_line)
report "table download, brinewake-scores" "$r" "$p50" "$p99"
SVC_TABLE=$r
read -r r p50 p99 < <(wrk -t4 -c32 -d"${SECS}s" --latency "http://127.0.0.1:$NG_PORT/table.txt" | wrk_line)
report "table download, nginx static file" "$r" "$p50" "$p99"
awk -v a="$SVC_TABLE" -v b="$r" 'BEGIN { printf "  brinewake-scores / nginx = %.2f (goal >= 0.50)\n", a / b }'

# --- durable posts ---
read -r r p50 p99 < <(wrk -t4 -c32 -d"${SECS}s" --latency -s "$TMP/post.lua" "http://127.0.0.1:$SQ_PORT$POST_PATH?" | wrk_line)
report "durable post, brinewake-scores on SQLite" "$r" "$p50" "$p99"
SQ_POST=$r

PG_POST=""
if [ -n "$PGBIN" ]; then
  PGDIR="$TMP/pg"; mkdir -p "$PGDIR"
  AS=""
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$TMP" "$PGDIR"; AS="runuser -u postgres --"; fi
  PG_PORT=$(free_port)
  $AS "$PGBIN/initdb" -D "$PGDIR/data" -A trust -U brinewake -E UTF8 >/dev/null
  $AS "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/log" -w -o "-p $PG_PORT -k $PGDIR -c listen_addresses=127.0.0.1" start >/dev/null
  PG_STOP="$AS $PGBIN/pg_ctl -D $PGDIR/data -m fast -w stop"
  $AS "$PGBIN/createdb" -h 127.0.0.1 -p "$PG_PORT" -U brinewake scores
  PGS_PORT=$(free_port)
  start_service "postgresql://brinewake@127.0.0.1:$PG_PORT/scores" "$PGS_PORT"
  read -r r p50 p99 < <(wrk -t4 -c32 -d"${SECS}s" --latency -s "$TMP/post.lua" "http://127.0.0.1:$PGS_PORT$POST_PATH?" | wrk_line)
  report "durable post, brinewake-scores on PostgreSQL" "$r" "$p50" "$p99"
  PG_POST=$r
else
  echo "durable post, PostgreSQL: skipped (postgresql is not installed)"
fi

RD_PORT=$(free_port)
redis-server --port "$RD_PORT" --bind 127.0.0.1 --dir "$TMP" --appendonly yes --appendfsync always --save '' \
  --daemonize no >"$TMP/redis.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do redis-cli -p "$RD_PORT" ping >/dev/null 2>&1 && break; sleep 0.05; done
N=$(awk -v s="$SQ_POST" -v t="$SECS" 'BEGIN { n = int(s * t * 5); if (n < 20000) n = 20000; print n }')
line=$(redis-benchmark -p "$RD_PORT" -c 32 -n "$N" -r 100000 --csv zadd grp7 __rand_int__ member:__rand_int__ | tail -1)
# "ZADD ...","rps","avg","min","p50","p95","p99","max"
rd=$(echo "$line" | awk -F'","' '{gsub(/"/, "", $2); print $2}')
rp50=$(echo "$line" | awk -F'","' '{print $5}')
rp99=$(echo "$line" | awk -F'","' '{gsub(/"/, "", $7); print $7}')
report "ZADD, Redis with appendfsync always" "$rd" "${rp50}ms" "${rp99}ms"
awk -v a="$SQ_POST" -v b="$rd" 'BEGIN { printf "  SQLite posts / Redis ZADD = %.2f (goal >= 0.20)\n", a / b }'
[ -n "$PG_POST" ] && awk -v a="$PG_POST" -v b="$rd" 'BEGIN { printf "  PostgreSQL posts / Redis ZADD = %.2f (goal >= 0.20)\n", a / b }'
echo "commits: $(curl -s "http://127.0.0.1:$SQ_PORT/metrics" | grep -E '^brinewake_scores_(commits|committed_posts)_total' | tr '\n' ' ')"
