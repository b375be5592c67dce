# The two set-up commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
PRESET ?= release
BUILD := build/$(PRESET)
# Tests that draw need a display; without one they run inside a virtual X server.
XRUN := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")
# A window when a display is there, otherwise the bot plays the first three levels headless and prints each
# level's outcome.
RUN_ARGS ?= $(if $(DISPLAY)$(WAYLAND_DISPLAY),,--headless --bot --levels 1-3 --seed 1)

.PHONY: all bootstrap build run test test-asan bench validate clean web test-web serve-web

all: build

bootstrap:
	@tools/bootstrap

build: bootstrap
	@cmake --preset $(PRESET) >/dev/null
	@ln -sf $(BUILD)/compile_commands.json compile_commands.json
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	@$(if $(DISPLAY)$(WAYLAND_DISPLAY),,echo "No display: the bot plays levels 1-3 headless (set DISPLAY for a window)")
	$(BUILD)/app/sudsfire $(RUN_ARGS)

validate: build
	$(BUILD)/app/sudsfire-content validate content

# The layer check first: an upward include fails the run before anything is tested.
test: build
	tools/check-layers
	cd $(BUILD) && $(XRUN) ctest --output-on-failure -j $(JOBS) --timeout 600
	$(BUILD)/app/sudsfire-content validate content
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-web
	@if [ -x tools/ci-extra ]; then tools/ci-extra; fi

# The unit tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: bootstrap
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	cd build/asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp $(XRUN) ctest --output-on-failure -j $(JOBS) -LE 'render|replay' --timeout 900

bench: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/*_bench; do echo "== $$b"; $(XRUN) $$b; done

# The browser build: build/web is the static site (the page shell from web/, sudsfire.js, .wasm, .data).
# tools/web-deps builds SDL2, Bullet, tinyxml2 and GoogleTest for WebAssembly once (cached by version).
WEB_CMAKE := build/web-cmake
web: bootstrap
	@tools/web-deps
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS) --target sudsfire
	@node tools/web/package.mjs web build/web

# The unit tests that do not draw, built for WebAssembly and run under node; then the served page in headless
# Chromium: the bot plays level 1 by touch, nothing is logged as an error, and a reload finds the save.
test-web: bootstrap
	@tools/web-deps
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)
	cd $(WEB_CMAKE) && ctest --output-on-failure -j $(JOBS) -LE render --timeout 900
	@node tools/web/package.mjs web build/web
	node tools/web/test.mjs --root build/web

# Serves build/web on 127.0.0.1:8080 (HOST=0.0.0.0 to reach it from a phone on the same network, PORT=N).
serve-web: web
	node tools/web/serve.mjs --root build/web --host $(or $(HOST),127.0.0.1) --port $(or $(PORT),8080)

clean:
	rm -rf build
