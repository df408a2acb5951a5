# make run   builds everything and starts KIVOCFG on a demo board in ./demo
# make test  builds everything and runs every test
# make test-sanitize  runs every test in an AddressSanitizer + UBSan build
# make test-whole, make test-sanitize-whole  run each test program of the
#            build once whole, its tests in a shuffled order

JOBS ?= $(shell nproc 2>/dev/null || echo 4)
BUILD ?= build
SANBUILD ?= build-sanitize

.PHONY: all run test test-sanitize test-whole test-sanitize-whole sanitize deps deps-test demo clean

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/deps.sh

deps-test:
	@tools/deps.sh test

demo: all
	@tools/make_demo.sh $(BUILD) demo

# A terminal of fewer than 50 rows gets the 25-row screen unless ARGS says.
run: demo
	@rows=$$(tput lines 2>/dev/null || echo 50); args="$(ARGS)"; \
	if [ -z "$$args" ] && [ "$$rows" -lt 50 ]; then args=-25; fi; \
	cd demo/KIVOZQ && exec ../../$(BUILD)/bin/kivocfg $$args

test: deps-test all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# ctest gives each test a process of its own; here every test of a program
# runs in one, so a test that leans on what another left behind fails.
test-whole: deps-test all
	@tools/run_tests_whole.sh $(BUILD) $(JOBS)

SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt:print_suppressions=0

sanitize: deps-test
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DTALLOWICK_SANITIZE=ON >/dev/null
	cmake --build $(SANBUILD) -j $(JOBS)

test-sanitize: sanitize
	cd $(SANBUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

test-sanitize-whole: sanitize
	@$(SANITIZE_ENV) tools/run_tests_whole.sh $(SANBUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SANBUILD)
