BUILD_DIR ?= build
# The suite builds in a tree of its own, with the client library at the tests' optimisation level
# (a clean build takes about two fifths less); the client of `make run` stays at -O2.
TEST_BUILD_DIR ?= build-test
# A unity batch takes up to about 2 GB while it compiles (2.4 GB in the suite's tree, whose batches
# are larger): no more jobs than the memory holds, so a small machine builds slower rather than
# running out of memory.
jobs_within = $(shell cores=$$(nproc); fit=$$(awk '/^MemTotal:/ { print int($$2 / $(1)) }' /proc/meminfo); \
	[ "$$fit" -lt 1 ] && fit=1; echo $$(( fit < cores ? fit : cores )))
JOBS ?= $(call jobs_within,2097152)
TEST_BUILD_JOBS ?= $(call jobs_within,2621440)
# A test spends much of its time waiting on the processes it starts and on their settling, so on a
# small machine twice as many tests run at once as there are build jobs (on 2 cores: 42 s against
# 75 s); on a larger one that many at once starves the timing of the tests that start processes.
TEST_JOBS ?= $(shell n=$(JOBS); echo $$(( n < 4 ? 2 * n : n )))
RUN_HOME := $(abspath $(BUILD_DIR))/run-home
# Worktrees of one checkout share compiled objects when ccache is present.
CCACHE := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: deps configure configure-test build run test test-together simulate bench clean asan tsan fuzz

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CCACHE) >/dev/null

# The suite's tree compiles in unity batches of up to 64 files: its clean build on 2 cores took 7 to
# 15 % less CPU than with 32 (1170 against 1278 and 1520 against 1625 CPU seconds side by side
# beside other work, 1077 against 1269 half an hour apart), for up to 2.4 GB per compile against
# 2 GB and twice the rebuild of one touched file.
configure-test: deps
	@cmake -S . -B $(TEST_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVLO_LIBRARY_AT_TEST_LEVEL=ON \
		-DNUVLO_UNITY_BATCH_SIZE=64 -DNUVLO_TEST_UNITY_BATCH_SIZE=64 $(CCACHE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The client runs against the stand-in backend with HOME inside the build tree,
# so a demonstration never touches the user's own files.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target NuvloClient nuvlo-standin-backend
	@mkdir -p "$(RUN_HOME)"
	HOME="$(RUN_HOME)" $(BUILD_DIR)/NuvloClient.app/Contents/MacOS/NuvloClient

test: configure-test
	@cmake --build $(TEST_BUILD_DIR) -j $(TEST_BUILD_JOBS)
	@cd $(TEST_BUILD_DIR) && ctest --output-on-failure --no-tests=error --timeout 120 -j $(TEST_JOBS)

# Every test program once as one process, its tests shuffled (SEED, random when unset, is printed),
# so a test that leaves state for the next shows. Not within `make test`'s time.
test-together: configure-test
	@cmake --build $(TEST_BUILD_DIR) -j $(TEST_BUILD_JOBS)
	@scripts/run-tests-together $(TEST_BUILD_DIR) $(TEST_JOBS) $(SEED)

# The whole client under simulation: seed after seed from SEED (1) for SECONDS (600) of real time,
# or SEEDS seeds, each STEPS (200) steps; STRICT=all also fails on the rules still known to break,
# STRICT="<rule>" on that one.
# A broken rule's steps are cut down and printed as a test.
simulate: configure-test
	@cmake --build $(TEST_BUILD_DIR) -j $(TEST_BUILD_JOBS) --target SimulationTests
	@NUVLO_SIMULATION_SEED=$(or $(SEED),1) NUVLO_SIMULATION_SECONDS=$(or $(SECONDS),600) NUVLO_SIMULATION_SEEDS=$(SEEDS) \
		NUVLO_SIMULATION_STEPS=$(or $(STEPS),200) NUVLO_SIMULATION_STRICT="$(STRICT)" \
		$(TEST_BUILD_DIR)/SimulationTests --gtest_filter=Simulation.EverySeedKeepsTheClientsRules

# The lines of the client the simulator reaches, per feature folder (seeds from SEED, 100, SEEDS of
# them, 40, of STEPS steps, 200: CI's run), beside the lines the whole suite reaches there (SUITE=0
# leaves the suite out): a tree of its own built with g++'s --coverage, read by gcovr. The counters
# are updated atomically: the client's threads share them, and torn counts read as negative.
.PHONY: simulate-coverage
simulate-coverage: deps
	@cmake -S . -B build-coverage -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUVLO_LIBRARY_AT_TEST_LEVEL=ON \
		-DNUVLO_UNITY_BATCH_SIZE=64 -DNUVLO_TEST_UNITY_BATCH_SIZE=64 -DNUVLO_TEST_TIMEOUT=600 $(CCACHE) \
		"-DCMAKE_CXX_FLAGS=--coverage -fprofile-update=atomic" -DCMAKE_EXE_LINKER_FLAGS=--coverage >/dev/null
	@scripts/simulate-coverage build-coverage $(TEST_BUILD_JOBS) $(or $(SEED),100) $(or $(SEEDS),40) $(or $(STEPS),200) \
		$(or $(SUITE),1)

# Every header under Sources/ compiled as the only include of a file, with the library's flags and
# without its precompiled header, so a header that leans on another's includes shows. Run by hand.
.PHONY: check-headers
check-headers: configure
	@scripts/check-headers $(BUILD_DIR) $(JOBS)

# Every benchmark is built and run once briefly, so a broken one is seen; timed runs stay by hand.
bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@scripts/run-benchmarks $(BUILD_DIR)

# Instructions per operation of each hot path and of its floor under callgrind, and the path's over
# the floor's: a ratio in time swings by a third between sittings on a shared machine.
.PHONY: bench-instructions
bench-instructions: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@JOBS=$(JOBS) scripts/bench-instructions $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) build-asan build-tsan build-fuzz

# Sanitizer builds, each in its own build directory; not part of CI (time). The options reach
# the child processes the tests start through the environment.
comma := ,
sanitized = cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CCACHE) -DNUVLO_TEST_DEBUG_INFO=-g1 -DNUVLO_TEST_TIMEOUT=600 \
	-DCMAKE_CXX_FLAGS="$(2)" -DCMAKE_EXE_LINKER_FLAGS="$(3)" >/dev/null && \
	cmake --build $(1) -j $(JOBS) && \
	cd $(1) && env $(4) ctest --output-on-failure --no-tests=error --timeout 600 -j $(JOBS)

# g++ 12's `undefined` leaves out float-cast-overflow, which clang's (the fuzzers') has: a double
# converted to an integer it does not fit.
ASAN_FLAGS := -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow \
	-fno-omit-frame-pointer
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:strict_init_order=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(abspath Tests/Support/lsan-suppressions.txt)

# g++ 12: TSan does not model fences (Asio's fenced blocks are turned off; a fence left in a header is
# only warned about), and the uninstrumented standard library's exception_ptr reference counting
# needs a suppression.
TSAN_FLAGS := -fsanitize=thread -DBOOST_ASIO_DISABLE_FENCED_BLOCK -Wno-tsan
TSAN_ENV := TSAN_OPTIONS=suppressions=$(abspath Tests/Support/tsan-suppressions.txt):halt_on_error=1:second_deadlock_stack=1

asan: deps
	@$(call sanitized,build-asan,$(ASAN_FLAGS),-fsanitize=address$(comma)undefined,$(ASAN_ENV))

tsan: deps
	@$(call sanitized,build-tsan,$(TSAN_FLAGS),-fsanitize=thread,$(TSAN_ENV))

# The libFuzzer targets, built by clang in their own build directory and each run for
# FUZZ_SECONDS (FUZZ_PARALLEL at a time) from a copy of its corpus. libFuzzer cannot instrument
# a coroutine for -fsanitize=function in clang 14 (the back end fails), so that one check is off.
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= 1
FUZZ_FLAGS := -O1 -gline-tables-only -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function \
	-fno-sanitize-recover=undefined -fno-omit-frame-pointer

fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DNUVLO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE= \
		-DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" $(CCACHE) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS) $(FUZZ_PARALLEL)
