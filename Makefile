# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing first.
.PHONY: deps deps-package deps-test build run test test-debug package bench fuzz format clean

JOBS ?= $(shell nproc)

# What building and running need; the tests' own tools come with `make test` only.
deps:
	./scripts/install-deps.sh run

deps-package:
	./scripts/install-deps.sh package

deps-test:
	./scripts/install-deps.sh test

# Both engines' builds: build/ on WebKitGTK, build-qt/ on Qt WebEngine.
build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	cmake --preset release-qt
	cmake --build --preset release-qt -j $(JOBS)

# The engine that `make run` starts: qt (the packages' default, with WebRTC) or webkit.
ENGINE ?= qt
run: build
	./$(if $(filter webkit,$(ENGINE)),build,build-qt)/veq-meet

# Each engine's build is tested whole, its end-to-end scenarios against its own program (each
# tree's ctest tells the harness which engine it drives). The scenarios drive real X servers
# and web engines; on a loaded machine one may miss a deadline, so each gets a second try
# before it counts as failed.
test: deps-test build
	ctest --preset release -j $(JOBS) -LE e2e
	ctest --preset release-qt -j $(JOBS) -LE e2e
	ctest --preset release -j $(JOBS) -L e2e --repeat until-pass:2
	ctest --preset release-qt -j $(JOBS) -L e2e --repeat until-pass:2
	$(MAKE) test-debug

# The unit tests and the end-to-end scenarios again under AddressSanitizer and
# UndefinedBehaviorSanitizer, on WebKitGTK: the handlers, navigation, GIO and status-bar code
# under test are the same on both engines, and a third full build with a third pass of the
# scenarios (Qt WebEngine's tree alone takes as long to build as the WebKitGTK one) would not
# fit CI's 90 minutes beside the two release passes.
test-debug: deps-test
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS) -L unit
	ctest --preset debug -j $(JOBS) -R '^e2e\.' --repeat until-pass:2

# The Debian packages (veq-meet and an engine package for each engine), made by debian/rules
# from both release builds; written to build/.
package: deps-package build
	./scripts/build-deb.sh build

# Benchmarks on the end-to-end desktop, both engines side by side; writes build/bench/report.md.
bench: deps-test build
	/usr/bin/python3 bench/run.py --build build --build build-qt --report build/bench/report.md

# libFuzzer targets, built with clang into build-fuzz, each run for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz: deps-test
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEQ_FUZZ=ON
	cmake --build build-fuzz --target fuzz-all -j $(JOBS)
	./scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-debug build-qt build-qt-debug
	rm -rf debian/.debhelper debian/veq-meet debian/veq-meet-engine-qt debian/veq-meet-engine-webkit \
	  debian/tmp debian/tmp-qt debian/debhelper-build-stamp debian/files debian/*.substvars \
	  debian/*.debhelper.log
