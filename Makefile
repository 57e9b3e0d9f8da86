# The front door. `make play` and `make test` each install what is missing, build and go:
# `make play` builds the game alone, `make test` everything (tests, benchmarks) and checks the
# include layers before it runs the tests.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
WEB_BUILD  ?= build-web
WEB_HOST   ?= 127.0.0.1
WEB_PORT   ?= 8640
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

.PHONY: deps build play test test-sanitize bench fuzz clean callgrind sounds web web-node web-serve test-web bench-web

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

play: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target towertide
	$(BUILD)/towertide $(ARGS)

test: deps $(BUILD)/build.ninja
	bash tools/check_layers.sh
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(SAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTT_SANITIZE=ON -DTT_BENCH=OFF

# intercept_tls_get_addr=0: the leak checker does not follow the dynamic thread-local blocks of
# libraries loaded at run time. Only the system OpenGL driver has any (the game's own are static);
# following them, the leak check at exit of a drawing test can read a block the driver has given
# back and crash, depending on where the build's files lie.
test-sanitize: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/towertide_bench --benchmark_out=$(BUILD)/bench-results.json --benchmark_out_format=json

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

# Every sound and music piece to WAV, measured with sox (length, peak, loudness, spectral
# centre) and drawn as spectrograms in $(BUILD)/sounds/ (tools/sounds/report.sh); installs sox.
sounds: build
	@bash scripts/install-deps.sh sound
	BUILD=$(BUILD) bash tools/sounds/report.sh

# ---- the web build (cmake/web.cmake, web/) ----
# emscripten's optimiser runs on node and needs Debian's node modules (node-acorn), which a node
# from elsewhere does not look for by itself.
EMSDK_ENV := NODE_PATH=/usr/share/nodejs

$(WEB_BUILD)/build.ninja:
	@bash scripts/install-deps.sh web
	$(EMSDK_ENV) emcmake cmake -S . -B $(WEB_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release

# The icons are the desktop game's own screenshot of the castle, so the site needs the game.
web: $(WEB_BUILD)/build.ninja $(BUILD)/build.ninja
	@bash scripts/install-deps.sh web
	cmake --build $(BUILD) -j $(JOBS) --target towertide
	$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target towertide_web
	/usr/bin/python3 web/tools/build_site.py --page $(WEB_BUILD)/page --game $(BUILD)/towertide --out $(WEB_BUILD)/site

web-node: $(WEB_BUILD)/build.ninja
	@bash scripts/install-deps.sh web
	$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target towertide_node

# WEB_HOST=0.0.0.0 lets a phone on the same network in (see the README on what it needs).
web-serve: web
	node web/tools/serve.mjs --root $(WEB_BUILD)/site --host $(WEB_HOST) --port $(WEB_PORT)

# The node leg (the headless game and the suites against the desktop build) and the browser leg.
test-web: web web-node
	@WEB_BUILD=$(WEB_BUILD) bash scripts/install-deps.sh web-test
	cmake --build $(BUILD) -j $(JOBS) --target towertide
	$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target towertide_tests_node
	BUILD=$(BUILD) WEB_BUILD=$(WEB_BUILD) node --test tests/web/node.test.mjs tests/web/browser.test.mjs

bench-web: web web-node
	@WEB_BUILD=$(WEB_BUILD) bash scripts/install-deps.sh web-test
	cmake --build $(BUILD) -j $(JOBS) --target towertide towertide_bench
	BUILD=$(BUILD) WEB_BUILD=$(WEB_BUILD) node bench/web_bench.mjs

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
