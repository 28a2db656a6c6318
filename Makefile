# The two commands a newcomer needs: `make run` and `make test`.
PRESET ?= default
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: setup build release run test asan bench bench-scores serve clean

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
