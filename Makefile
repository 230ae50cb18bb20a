# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run bench fuzz clean

all: build

deps:
	@./scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A test that fails in the parallel run is run once more alone: the desktop roads wait on real
# windows and timers, which a fully loaded machine can upset. A failure that stays, fails.
# Each processor is two slots of the resource `cpu` (the file ctest-resources.json written
# here): a test takes two, a desktop road one (each has its own display and home, and mostly
# waits: together they use about an eighth of a processor each), so JOBS processors run JOBS
# other tests, or twice as many roads, side by side, and the roads no longer hold processors
# idle (cmake/BenivoTargets.cmake). The test executables' own sources are compiled at -O1 with
# line tables only (BV_TEST_COMPILE_FLAGS, cmake/BenivoTargets.cmake): a clean build spends
# most of its time compiling them, full debug information made each compile some 40% longer and
# -O2 another 30%; the program's libraries keep -O2 and full debug information for `make run`.
TEST_SLOTS = $(shell echo $$((2 * $(JOBS))))

test: build
	printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpu": [{"id": "0", "slots": %s}]}]}\n' \
	  $(TEST_SLOTS) > $(BUILD_DIR)/ctest-resources.json
	cd $(BUILD_DIR) && (ctest --output-on-failure -j $(TEST_SLOTS) --resource-spec-file ctest-resources.json --timeout 600 || \
	  ctest --output-on-failure --rerun-failed --timeout 600)

# The program alone (the target app), without the test executables.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target app
	@./scripts/run-host $(BUILD_DIR)

# Every benchmark in turn (each removes its own scratch folders, however it ends). A benchmark
# that misses a goal says so ("GOAL MISSED: ...") and ends with 0; one that cannot start or
# measure ends otherwise, and the others still run. The end names the benchmarks that missed a
# goal and those that failed (and then fails).
bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@failed=""; missed=""; run=$$(mktemp -d); \
	for b in $$(find $(BUILD_DIR) -name '*_bench' -type f -perm -u+x | sort); do \
	  name=$$(basename $$b); echo "== $$name"; rm -f "$$run/status"; \
	  ($$b; echo $$? > "$$run/status") 2>&1 | tee "$$run/output"; \
	  status=$$(cat "$$run/status" 2>/dev/null || echo "unknown"); \
	  if [ "$$status" != 0 ]; then echo "== $$name failed (exit status $$status)"; failed="$$failed $$name"; fi; \
	  if grep -q '^GOAL MISSED' "$$run/output"; then missed="$$missed $$name"; fi; \
	done; \
	rm -rf "$$run"; \
	echo "== goals missed by:$${missed:- none}"; \
	if [ -n "$$failed" ]; then echo "== benchmarks failed:$$failed"; exit 1; fi; \
	echo "== every benchmark ran"

# The fuzz targets under clang with libFuzzer, ASan and UBSan, in their own build folder, each
# run for FUZZ_SECONDS; what they find stays in $(FUZZ_DIR)/corpus and crash-* files there.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_LAYERS ?= com;win;sql;xml;net;ado;crypto;files

fuzz:
	@./scripts/install-deps scripts/packages.extra/fuzz.list
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBV_FUZZ=ON \
	  -DBV_ONLY="$(FUZZ_LAYERS)"
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	@cd $(FUZZ_DIR) && found=""; for f in $$(find fuzz -maxdepth 1 -name '*_fuzz' -type f -perm -u+x | sort); do \
	  name=$$(basename $$f); echo "== $$name ($(FUZZ_SECONDS) s)"; mkdir -p corpus/$$name; \
	  ./$$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 -artifact_prefix=$$name- \
	    corpus/$$name $(CURDIR)/fuzz/seeds/$$name 2>$$name.log || found="$$found $$name"; \
	  tail -n 1 $$name.log; done; \
	if [ -n "$$found" ]; then echo "fuzz: findings in$$found (see $(FUZZ_DIR)/<name>.log and <name>-crash-*)"; exit 1; fi

clean:
	rm -rf $(BUILD_DIR)
