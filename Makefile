# The two commands a newcomer needs: `make run` and `make test`.
PRESET ?= default
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)

.PHONY: setup build release run test asan bench clean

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

clean:
	rm -rf build
