# The two set-up commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
PRESET ?= release
BUILD := build/$(PRESET)
# Tests that draw need a display; without one they run inside a virtual X server.
XRUN := $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")
# A window when a display is there, otherwise a short headless run that prints what happened.
RUN_ARGS ?= $(if $(DISPLAY),,--headless --frames 600)

.PHONY: all bootstrap build run test test-asan bench validate clean

all: build

bootstrap:
	@tools/bootstrap

build: bootstrap
	@cmake --preset $(PRESET) >/dev/null
	@ln -sf $(BUILD)/compile_commands.json compile_commands.json
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	$(BUILD)/app/sudsfire $(RUN_ARGS)

validate: build
	$(BUILD)/app/sudsfire-content validate content

# The layer check first: an upward include fails the run before anything is tested.
test: build
	tools/check-layers
	cd $(BUILD) && $(XRUN) ctest --output-on-failure -j $(JOBS) --timeout 600
	$(BUILD)/app/sudsfire-content validate content
	$(MAKE) --no-print-directory test-asan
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

clean:
	rm -rf build
