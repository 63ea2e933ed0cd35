# The SDL host's own tests (build/trevlo3_sdl_tests: gamepads through SDL's virtual
# joystick) in a real window under Xvfb.
# Usage: bash tests/e2e/sdl_host_e2e.sh BUILD_DIR

# shellcheck source=tests/e2e/lib.sh
. "$(dirname "$0")/lib.sh" "$1"

host_tests_pass() {
    start_display 1024x768
    mkdir -p "$E2E_WORK/config.$BASHPID"
    XDG_CONFIG_HOME=$E2E_WORK/config.$BASHPID SDL_VIDEODRIVER=x11 \
        "$E2E_BUILD/trevlo3_sdl_tests" || fail "the SDL host's tests failed"
}

run_scenario "the SDL host's tests" host_tests_pass
e2e_summary
