# make        build everything into build/
# make check  build, then run every test
# make demo   build, then run the demo analysis through mexhost
# make dist   build, then write the release archive of the three toolbox folders
# make accuracy  build, then measure every plug-in against mpmath and rewrite docs/accuracy.md
# make check-asan       the stand-in host, plug-ins and tests under ASan and UBSan (build/asan)
# make fuzz SECONDS=N   the random driver, then libFuzzer, N seconds each, and the script driver N/2 (build/fuzz)
# make check-fp-flags   the plug-ins and crmath built with FP_CHECK_FLAGS (GCC, Clang) give the normal bits
# make check-cluster    pairstatsTiled on three parallel-package servers in network namespaces (root)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
# Debian's python3 with python3-mpmath, -numpy, -scipy and -matplotlib.
PYTHON ?= /usr/bin/python3
MAKEFLAGS += --no-print-directory

.PHONY: all configure check check-math-full check-cluster demo octave-demo octave-pkg dist bench accuracy clean check-asan fuzz check-fp-flags

# Every make configures again (a fraction of a second), so a host installed
# since the last run is found; a configure that fails leaves no cache behind.
all: configure
	$(CMAKE) --build $(BUILD) -j $(JOBS)

configure:
	@$(CMAKE) -S . -B $(BUILD) > $(BUILD).configure.log 2>&1 || \
	  { cat $(BUILD).configure.log; rm -f $(BUILD)/CMakeCache.txt $(BUILD).configure.log; exit 1; }
	@grep 'not found' $(BUILD).configure.log || true
	@rm -f $(BUILD).configure.log

check: all
	@if grep -q '^NUMTBX_HAVE_GTEST:INTERNAL=0' $(BUILD)/CMakeCache.txt; then \
	  echo "make check needs GoogleTest and nlohmann-json (Debian: libgtest-dev, nlohmann-json3-dev); one was not found."; exit 1; fi
	@{ cd $(BUILD) && ctest --output-on-failure -j $(JOBS); echo $$? > ctest-status.txt; } | tee $(BUILD)/ctest-output.txt
	@sh tests/check_summary.sh $(BUILD) $(BUILD)/ctest-output.txt
	@exit $$(cat $(BUILD)/ctest-status.txt)

# The release archive build/dist/numtbx-VERSION-toolbox.tar.gz: the three
# toolbox folders, README.md, LICENSE and the accuracy report.
dist: all
	$(CMAKE) --build $(BUILD) --target dist

# The Octave package build/dist/numtbx-VERSION.tar.gz (pkg install builds it).
octave-pkg: configure
	$(CMAKE) --build $(BUILD) --target octave_pkg

# 10^8 random inputs per function against LLVM's libc, and the hard cases
check-math-full: all
	$(CMAKE) --build $(BUILD) --target check-math-full

# Three pserver of Octave's parallel package, each in a network namespace of
# its own, and pairstatsTiled across them (tests/cluster/cluster_check.sh).
check-cluster: all
	@test -d $(BUILD)/toolbox-octave || { echo "check-cluster needs the Octave build (octave, liboctave-dev)"; exit 1; }
	tests/cluster/cluster_check.sh $(BUILD)/toolbox-octave

demo: all
	@sh examples/demo.sh $(BUILD)/bin/mexhost

octave-demo: all
	@cd examples && octave-cli --no-gui --norc --quiet --eval "addpath('../$(BUILD)/toolbox-octave'); correlation_demo"

accuracy: all
	$(PYTHON) docs/make_accuracy.py --mexhost $(BUILD)/bin/mexhost

# One table of ratios from one run (bench/report.py).
bench: all
	@if [ -n "$(PYTHON)" ]; then $(PYTHON) bench/report.py $(BUILD); \
	else for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true; fi
	@sh bench/mexhost_script.sh $(BUILD)/bin/mexhost

# The sanitizer builds use clang and keep to their own folders.
SANITIZE_CMAKE = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNUMTBX_SANITIZE=ON
check-asan:
	$(CMAKE) -S . -B $(BUILD)/asan $(SANITIZE_CMAKE)
	$(CMAKE) --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ctest --output-on-failure -j $(JOBS)

# A builder's flags that would change the bits of unprotected sources: the
# check builds (build/fpflags-*) use them; no shipped build does.
FP_CHECK_FLAGS = -O2 -march=haswell -ffp-contract=fast
check-fp-flags: all
	@sh tests/fpflags/check_fp_flags.sh $(BUILD) $(JOBS) "$(FP_CHECK_FLAGS)"

SECONDS ?= 60
SEED ?= 1
fuzz:
	$(CMAKE) -S . -B $(BUILD)/fuzz $(SANITIZE_CMAKE) -DNUMTBX_FUZZ=ON
	$(CMAKE) --build $(BUILD)/fuzz -j $(JOBS) --target random_calls fuzz_calls random_scripts
	$(BUILD)/fuzz/tests/fuzz/random_calls --seed $(SEED) --seconds $(SECONDS)
	$(BUILD)/fuzz/tests/fuzz/random_scripts --seed $(SEED) --seconds $$(( ($(SECONDS) + 1) / 2 ))
	mkdir -p $(BUILD)/fuzz/corpus
	$(BUILD)/fuzz/tests/fuzz/fuzz_calls -max_total_time=$(SECONDS) -seed=$(SEED) -timeout=20 -rss_limit_mb=4096 \
	  -print_final_stats=1 -artifact_prefix=$(BUILD)/fuzz/ $(BUILD)/fuzz/corpus tests/fuzz/corpus

clean:
	rm -rf $(BUILD)
