# Wraps CMake. `make run` starts the program in a demo catalogue, `make test` runs every test.
BUILD     ?= build
ASAN      ?= build-asan
CLANG     ?= build-clang
JOBS      ?= $(shell nproc)
PACKAGES  := cmake g++ make libsqlite3-dev libncurses-dev libgtest-dev libbenchmark-dev tmux \
             libcairo2-dev libfontconfig-dev libutf8proc-dev fonts-dejavu-core poppler-utils \
             libexpat1-dev libzip-dev nlohmann-json3-dev pkg-config groff-base sqlite3 clang \
             python3 dpkg-dev file libpango1.0-dev fonts-noto-cjk chromium-headless-shell \
             libtag1-dev flac lame sox
DEMO      ?= demo
PREFIX    ?= /usr/local

.PHONY: all deps build programs asan clang test soak bench bench-readme run install package pictures clean

all: build

# On a fresh Debian machine, run as root, install whatever build packages are missing.
deps:
	@missing=""; \
	for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null; then \
	    echo "Installing:$$missing"; \
	    apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	  else \
	    echo "Missing build packages:$$missing (install them, or run make as root)"; exit 1; \
	  fi; \
	fi

# The build type most users and packagers pick, so that the checks see what g++ says at -O3.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

$(ASAN)/CMakeCache.txt:
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DKORVEN_SANITIZE=ON

# The second compiler, at -O3 like g++ in $(BUILD); only the checks use it.
$(CLANG)/CMakeCache.txt:
	CXX=clang++ cmake -S . -B $(CLANG) -DCMAKE_BUILD_TYPE=Release -DKORVEN_WERROR=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

asan: deps $(ASAN)/CMakeCache.txt
	cmake --build $(ASAN) -j $(JOBS) --target all_unit_tests

clang: deps $(CLANG)/CMakeCache.txt
	cmake --build $(CLANG) -j $(JOBS)

# The project's own check: every build in it treats warnings as errors. A build for use
# (`make run` on a fresh tree, `make install`) does not, so that a newer compiler's new
# warning never stops it. The option is set again here each time (nothing is rebuilt once it
# is on), so a $(BUILD) that `make run` configured first is checked as strictly.
test: deps $(BUILD)/CMakeCache.txt $(ASAN)/CMakeCache.txt $(CLANG)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DKORVEN_WERROR=ON
	cmake -S . -B $(ASAN) -DKORVEN_WERROR=ON
	cmake -S . -B $(CLANG) -DKORVEN_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(ASAN) -j $(JOBS) --target all_unit_tests
	cmake --build $(CLANG) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) -L unit
	cd $(CLANG) && ctest --output-on-failure -j $(JOBS) -L unit

# The fault tests at length: crash trials per shard (six shards) and fuzzed keys per seed
# (eight seeds, under the sanitizers). About half an hour with the defaults on this machine.
SOAK_TRIALS ?= 500
SOAK_KEYS   ?= 1000000
soak: build asan
	cd $(BUILD) && KORVEN_CRASH_TRIALS=$(SOAK_TRIALS) ctest --output-on-failure -j $(JOBS) -L crash --timeout 86400
	cd $(ASAN) && KORVEN_FUZZ_KEYS=$(SOAK_KEYS) ctest --output-on-failure -j $(JOBS) -R KeyFuzz --timeout 86400

# Each program's figures also go to $(BENCH_OUT)/<program>.json, which `make bench-readme`
# writes README's performance tables from. The generated catalogues are made afresh in
# $(BENCH_DATA) at the start of each run and shared by its programs (the write benchmarks
# change them: a catalogue kept from an earlier run would not be the one generated).
BENCH_OUT      ?= $(BUILD)/bench-results
BENCH_DATA     := $(abspath $(BUILD))/bench-catalogues
BENCH_PROGRAMS := store_bench korven_bench print_bench import_bench terminal_bench process_bench \
                  scan_bench
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target $(BENCH_PROGRAMS)
	rm -rf $(BENCH_OUT) $(BENCH_DATA)
	mkdir -p $(BENCH_OUT) $(BENCH_DATA)
	for p in $(BENCH_PROGRAMS); do \
	  KORVEN_BENCH_DIR=$(BENCH_DATA) $(BUILD)/bench/$$p \
	    --benchmark_out=$(BENCH_OUT)/$$p.json --benchmark_out_format=json || exit 1; \
	done
	cmake --build $(BUILD) -j $(JOBS) --target korven-init korven-import korven-export
	KORVEN_BENCH_OUT=$(BENCH_OUT) python3 bench/web_page.py $(BUILD)/src

# README's performance tables from the last `make bench` (nothing is typed by hand).
bench-readme:
	python3 bench/readme_tables.py $(BENCH_OUT) README.md

# The programs `make run` starts, and nothing else (no tests, no benchmarks).
programs: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target korven korven-init korven-demo korven-pdf

# The program needs a terminal: without one, say so before building anything.
run:
	@[ -t 0 ] || { echo "korven: standard input is not a terminal" >&2; exit 1; }
	@$(MAKE) --no-print-directory programs
	@[ -f $(DEMO)/KVDEF.DAT ] || $(abspath $(BUILD))/src/korven-init $(DEMO)
	@[ -f $(DEMO)/KVTITLE.DAT ] || $(abspath $(BUILD))/src/korven-demo share/chinook-tracks.csv $(DEMO)
	cd $(DEMO) && $(abspath $(BUILD))/src/korven

# The installation folder is compiled in (the program finds its help file there), so the
# build is configured for PREFIX first, and so that warnings never stop it.
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DKORVEN_WERROR=OFF
	cmake --build $(BUILD) -j $(JOBS) --target korven korven-init korven-import korven-export \
	  korven-find korven-restore korven-pdf
	cmake --install $(BUILD)

# The pictures in docs/ that README shows, made by the tests that check them.
pictures: build
	mkdir -p docs
	KORVEN_PICTURES=$(abspath docs) $(BUILD)/tests/print_tests --gtest_filter=JCardPdfTest.APictureOfACard

# A Debian package of the programs, help file, man pages and completion: build/korven_*.deb.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN) $(CLANG)
