BUILD_DIR ?= build
JOBS ?= $(shell nproc)
RUN_HOME := $(abspath $(BUILD_DIR))/run-home

.PHONY: deps configure build run test bench clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The client runs against the stand-in backend with HOME inside the build tree,
# so a demonstration never touches the user's own files.
run: build
	@mkdir -p "$(RUN_HOME)"
	HOME="$(RUN_HOME)" $(BUILD_DIR)/NuvloClient.app/Contents/MacOS/NuvloClient

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error --timeout 120 -j $(JOBS)

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

clean:
	@rm -rf $(BUILD_DIR)
