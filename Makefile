# The front door. `make play` and `make test` each install what is missing, build and go.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: deps build play test test-sanitize bench fuzz clean callgrind

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/towertide $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTT_SANITIZE=ON -DTT_BENCH=OFF

test-sanitize: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/towertide_bench --benchmark_out=$(BUILD)/bench-results.json --benchmark_out_format=json

# The reader fuzzers (tools/fuzz/): FUZZ_SECONDS (default 60) each, one line of figures per fuzzer.
fuzz:
	@bash scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DTT_FUZZ=ON -DTT_BENCH=OFF
	@# The game itself writes the seed saves of the save fuzzer.
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target tt_fuzzers towertide
	bash tools/fuzz/run.sh $(FUZZ_BUILD)

# Instruction counts of a fixed headless bot run (valgrind); see tools/callgrind.sh.
callgrind: build
	@bash scripts/install-deps.sh callgrind
	BUILD=$(BUILD) bash tools/callgrind.sh

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
