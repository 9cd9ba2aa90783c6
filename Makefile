# Quick start: `make demo` and `make test` do all set-up on a fresh Debian machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CMAKE_TYPE ?= RelWithDebInfo

# The example project in the browser: the address printed opens it; the session ends by Quit there.
.PHONY: all deps build demo ui test test-sanitize golden bench bench-peers fuzz clean

all: build

deps:
	@./tools/install-deps.sh

# One configuration for every target that builds in $(BUILD), so that `make test` after
# `make demo` redoes only what changed. Warnings are errors here and in CI; a plain
# cmake configure leaves them warnings.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(CMAKE_TYPE) -DQM_WERROR=ON >/dev/null

build: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS)

# The demo builds the program alone, quietly; the build's output is shown only when it fails.
demo: deps
	@$(CONFIGURE)
	@echo "== building quelmor (the first build takes about 2.5 minutes of processor time)"
	@cmake --build $(BUILD) -j $(JOBS) --target quelmor >$(BUILD)/demo-build.log 2>&1 || { cat $(BUILD)/demo-build.log; exit 1; }
	@echo "== quelmor --version"
	@$(BUILD)/quelmor --version
	@echo "== quelmor --menu \"Produce items\" --dump Data examples/blues/-gr.blues"
	@$(BUILD)/quelmor --menu "Produce items" --dump Data examples/blues/-gr.blues
	@echo "== quelmor --midi-log $(BUILD)/demo-midi.log --menu \"Produce items\" --menu \"Play selection\" examples/blues/-gr.blues"
	@$(BUILD)/quelmor --midi-log $(BUILD)/demo-midi.log --menu "Produce items" --menu "Play selection" examples/blues/-gr.blues
	@echo "== the first lines of its MIDI log ($$(wc -l <$(BUILD)/demo-midi.log) messages), then its first notes"
	@head -n 6 $(BUILD)/demo-midi.log
	@echo "..."
	@grep -m 8 ': 9' $(BUILD)/demo-midi.log

ui: deps
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target quelmor >$(BUILD)/ui-build.log 2>&1 || { cat $(BUILD)/ui-build.log; exit 1; }
	@$(BUILD)/quelmor --ui examples/blues/-se.graphics examples/blues/-gr.blues

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Writes every golden file (texts and pictures in tests/fixtures) afresh from what the
# tests now produce; read or look at each change (git diff, git status) before committing it.
golden: build
	@QM_REFRESH_GOLDEN=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_WERROR=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Grammars derived by Quelmor and by the npm package lindenmayer (installed into the
# build tree) in one run, BENCH_CPU=n running both on processor n; then the MIDI file
# reader against midicsv and mido on a file of 100,000 notes.
bench-peers: build
	@./bench/peers/bench-peers.sh $(BUILD)
	@/usr/bin/python3 bench/peers/midi_file_readers.py $(BUILD)


# Each fuzz harness runs for FUZZ_SECONDS; what it finds is kept in $(FUZZ_BUILD)/fuzz-artifacts.
fuzz:
	@./tools/install-deps.sh fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON \
	  -DQM_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@for h in fuzz_midi_file fuzz_midi_import; do \
	  /usr/bin/python3 tests/soundobjects/midi_corpus.py $(FUZZ_BUILD)/fuzz-seeds/$$h || true; done
	@./fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-release
