# make        build everything into build/
# make check  build, then run every test
# make demo   build, then run the demo analysis through mexhost
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
MAKEFLAGS += --no-print-directory

.PHONY: all check demo octave-demo bench clean

all: $(BUILD)/CMakeCache.txt
	$(CMAKE) --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	$(CMAKE) -S . -B $(BUILD)

check: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@grep -h -E 'cases passed|checks: ' $(BUILD)/Testing/Temporary/LastTest.log | sed 's/^[0-9]*: //' || true
	@if [ -s $(BUILD)/skipped-hosts.txt ]; then \
	  echo "Hosts skipped (not installed):"; sed 's/^/  /' $(BUILD)/skipped-hosts.txt; fi

demo: all
	@sh examples/demo.sh $(BUILD)/bin/mexhost

octave-demo: all
	@cd examples && octave-cli --no-gui --norc --quiet --eval "addpath('../$(BUILD)/toolbox-octave'); demo"

bench: all
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD)
