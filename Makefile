# The two commands a newcomer needs: `make run` and `make test`.
PRESET ?= default
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: setup build release run test asan bench bench-scores serve web web-test web-shots clean

setup:
	@bash scripts/setup

build: setup
	cmake --preset $(PRESET) -DBRINEWAKE_WERROR=$(WERROR) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

release:
	$(MAKE) build PRESET=release

# Plays the game; without a display it plays the attract mode headless and says so.
run: release
	./build/release/app/brinewake $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

asan: setup
	cmake --preset asan -DBRINEWAKE_WERROR=$(WERROR) >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The browser build: the libraries from Debian's sources (built once, kept in ~/.cache/brinewake),
# then the game as build/web/site, a folder of static files to serve.
WEB_ENV = NODE_PATH=/usr/share/nodejs
web: setup
	JOBS=$(JOBS) bash scripts/web-deps
	$(WEB_ENV) cmake --preset web -DBRINEWAKE_WERROR=$(WERROR) >/dev/null
	$(WEB_ENV) cmake --build --preset web -j $(JOBS)

# The tests under node, then the page in headless chromium, against the score service built
# natively (it serves the page under /play/).
web-test: web
	$(WEB_ENV) ctest --preset web -j $(JOBS)
	cmake --preset default -DBRINEWAKE_WERROR=$(WERROR) >/dev/null
	cmake --build --preset default --target brinewake-scores -j $(JOBS)
	node --test tests/web/

# The browser test, keeping its screenshots in docs/.
web-shots: web
	BRINEWAKE_SHOTS=docs node --test tests/web/browser.test.mjs

bench: release
	@for b in build/release/bench/bench_*; do $$b; done

# The high-score service beside nginx, Redis and PostgreSQL, each started by the script.
BENCH_SECONDS ?= 10
bench-scores: release
	bash bench/scores_peers.sh $(BENCH_SECONDS)

# The global high-score service on this machine, SQLite in data/; point a game at it with
# `brinewake --scores-url http://127.0.0.1:8080`. Ctrl-C stops it.
SCORES_LISTEN ?= 127.0.0.1:8080
serve: release
	@mkdir -p data
	./build/release/server/brinewake-scores --listen $(SCORES_LISTEN) --db sqlite:data/brinewake-scores.db $(ARGS)

clean:
	rm -rf build
