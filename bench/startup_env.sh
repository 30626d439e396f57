# Sourced by the start-up measures (startup.sh, startup_instructions.sh,
# startup_memory.sh) once they run under Xvfb: the same surroundings for
# velarin and the minimal program, and for every run.
# Expects $build; sets $startup_tmp (removed on exit).

export QT_QPA_PLATFORM=xcb
# Without a session bus, as on a fresh machine: run from a desktop, its bus
# would bring in the accessibility bridge and whatever else listens there.
unset DBUS_SESSION_BUS_ADDRESS
startup_tmp=$(mktemp -d)
trap 'rm -rf "$startup_tmp"' EXIT
export XDG_RUNTIME_DIR=$startup_tmp/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# The system's font configuration with a font cache of the measure's own,
# looked at first. Fontconfig rescans every font (tens of millions of
# instructions) whenever it finds the cache stale, and other programs
# rewrite the system's cache (one run under a faked clock is enough): a
# private cache, built by the first run below, keeps every counted run on it.
cat > "$startup_tmp/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$startup_tmp/fontconfig</cachedir>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
</fontconfig>
CONF
export FONTCONFIG_FILE=$startup_tmp/fonts.conf

# One run of each first, uncounted: the font cache built, fonts and libraries
# in the page cache.
"$build/velarin_startup_wait" "$build/velarin" >/dev/null
"$build/velarin_startup_wait" "$build/velarin_startup_floor" >/dev/null
