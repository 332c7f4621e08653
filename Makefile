# Two commands do all the set-up on a fresh Debian 12 machine:
#   make run    install what the program needs, build it alone, start it in run/
#   make test   install everything the tests need too, build, run every test
BUILD ?= build
RUN_BUILD ?= build-run
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
RUN_DIR ?= run
FUZZ_SECONDS ?= 30
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

# Debian packages, one a line: what the program needs to be built and run
# (`make run`, `make package`) ...
RUN_PACKAGES := cmake make g++ pkg-config
RUN_PACKAGES += qt6-base-dev qt6-base-dev-tools libgl-dev  # build and run: Qt Widgets and PrintSupport
RUN_PACKAGES += libjpeg-dev              # build and run: decodes the sub-grid picture
RUN_PACKAGES += libgeographiclib-dev     # build and run: GeographicLib
RUN_PACKAGES += libhamlib-dev            # build and run: rotator control (Hamlib)
RUN_PACKAGES += libgps-dev               # build and run: position from gpsd (libgps)
RUN_PACKAGES += libxlsxwriter-dev        # build and run: spreadsheet export (libxlsxwriter)
RUN_PACKAGES += libnetcdf-dev            # build and run: map data (GSHHG, DCW) read with netCDF
RUN_PACKAGES += libnova-dev              # build and run: sun and moon positions, the map's day and night (libnova: VSOP87, ELP-2000/82)
RUN_PACKAGES += libicu-dev               # build and run: names of other scripts transliterated (ICU)
RUN_PACKAGES += gmt-gshhg-low gmt-dcw    # run: coastlines and borders for the map
RUN_PACKAGES += qt6-speech-dev qt6-declarative-dev  # build and run: crossings spoken (Qt TextToSpeech; its CMake files need QmlIntegration)
RUN_PACKAGES += qt6-speech-flite-plugin  # run: a speech engine for Qt TextToSpeech
RUN_PACKAGES += fonts-liberation fonts-dejavu-core  # run: the windows' and the printouts' fonts

# ... what `make package` adds ...
PACKAGE_PACKAGES := dpkg-dev             # package: dpkg-shlibdeps works out the .deb's Depends
PACKAGE_PACKAGES += file                 # package: CPack finds the programs to pass to dpkg-shlibdeps with it

# ... and what only the tests, the sanitizer and fuzz builds and the benchmarks need.
TEST_PACKAGES := libgtest-dev libgmock-dev  # tests: GoogleTest
TEST_PACKAGES += libbenchmark-dev        # benchmarks: Google Benchmark
TEST_PACKAGES += locales                 # tests: number texts in other locales
TEST_PACKAGES += xvfb xauth xdotool xclip x11-utils libx11-dev  # tests: real input under a private X server
TEST_PACKAGES += imagemagick             # tests: screenshots of failures, make screenshots
TEST_PACKAGES += desktop-file-utils      # tests: desktop entry validation
TEST_PACKAGES += poppler-utils           # tests: read printed pages back (pdftotext)
TEST_PACKAGES += cups cups-client        # tests: a private print queue
TEST_PACKAGES += clang libclang-rt-14-dev  # tests: fuzz targets and their sanitizers
TEST_PACKAGES += python3-xlrd python3-openpyxl libreoffice-calc-nogui  # tests: read exported spreadsheets back
TEST_PACKAGES += libhamlib-utils         # tests: a real rotctld on loopback
TEST_PACKAGES += gpsd gpsd-clients python3-gps  # tests: a real gpsd fed by gpsfake
TEST_PACKAGES += twm                     # tests: the calculator measured under a real window manager
TEST_PACKAGES += lintian                 # tests: checks the Debian package
TEST_PACKAGES += wsjtx                   # tests: a real WSJT-X sending its UDP messages to the logger follower
TEST_PACKAGES += pulseaudio pulseaudio-utils sox  # tests: spoken crossings recorded from a null sound sink and measured
TEST_PACKAGES += dbus at-spi2-core python3-pyatspi  # tests: the accessible tree read over a private AT-SPI bus

PACKAGES := $(RUN_PACKAGES) $(PACKAGE_PACKAGES) $(TEST_PACKAGES)

.PHONY: all deps deps-run configure build program run package test test-main test-sanitize test-fuzz bench pictures screenshots clean

all: build

# Everything: the program, the package tools and the test tools.
deps:
	@tools/install-missing.sh $(strip $(PACKAGES))

# Only what building and running the program needs.
deps-run:
	@tools/install-missing.sh $(strip $(RUN_PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program alone, without tests and benchmarks, in a build folder of its own.
program: deps-run
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBDYUQ_TESTS=OFF -DBDYUQ_BENCH=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS)

# Starts the program in RUN_DIR; the first time, that folder is made with a
# sample bd.cfg and stations.txt. `make run RUN_DIR=~/contest` starts it elsewhere.
run: program
	@tools/first-start.sh "$(RUN_DIR)"
	cd "$(RUN_DIR)" && "$(CURDIR)/$(RUN_BUILD)/app/bdyuq"

# A Debian package of the program: $(RUN_BUILD)/bdyuq_<version>_<arch>.deb.
package: program
	@tools/install-missing.sh $(strip $(PACKAGE_PACKAGES))
	cmake --build $(RUN_BUILD) -j $(JOBS) --target package

# The sanitizer build: -O1 as the sanitizers advise and line tables only
# (-g1), which still name file and line in every report; quicker to build
# than -O2 -g.
ASAN_OPT_FLAGS ?= -O1 -g1 -DNDEBUG

# Every test: the suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for FUZZ_SECONDS.
test: test-main test-sanitize test-fuzz

test-main: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBDYUQ_SANITIZE=ON -DBDYUQ_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(ASAN_OPT_FLAGS)"
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

test-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBDYUQ_FUZZ=ON -DBDYUQ_TESTS=OFF -DBDYUQ_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	./$(BUILD)/bench/bench_geo
	./$(BUILD)/bench/bench_stations
	tools/startup-time.sh $(BUILD)

# Draws resources/*.jpg, *.bmp and *.png again (they are committed).
pictures: configure
	cmake --build $(BUILD) --target pictures

# Screenshots for the README under docs/, taken under Xvfb.
screenshots: build
	tools/screenshots.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
