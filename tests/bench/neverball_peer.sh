# Sourced by the speed benchmarks that compare Vorbix with Neverball 1.6
# (Debian's package `neverball`, a different game used only as a yardstick):
# finds it, or installs it when asked, and writes its configuration into a
# HOME of the benchmark's own, so that no user's configuration is read or
# written. Nothing of it is kept.

NEVERBALL_DATA=/usr/share/games/neverball
# The first level of its main set (set-easy.txt), relative to its data.
NEVERBALL_LEVEL=map-easy/easy.sol

# Prints the program's path; installs the package first when $1 is 1.
neverball_find() {
  local nb
  nb=$(command -v neverball || true)
  [ -n "$nb" ] || [ ! -x /usr/games/neverball ] || nb=/usr/games/neverball
  if [ -z "$nb" ] && [ "$1" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y neverball >&2
    nb=/usr/games/neverball
  fi
  if [ ! -x "$nb" ]; then
    echo "Neverball is not installed: run with -install-peer (apt-get install neverball)" >&2
    return 1
  fi
  local version
  version=$("$nb" --version 2>&1 || true)
  [[ "$version" == 1.6* ]] || echo "warning: Neverball $version, not 1.6" >&2
  echo "$nb"
}

# neverball_home DIR WIDTH HEIGHT [ANISO]: a HOME whose configuration opens
# a window of that size with vsync off. Everything else is Neverball's
# default but the anisotropic filter (default 8), which is ANISO, 0 unless
# given: Vorbix filters trilinearly only, and llvmpipe's anisotropic filter
# makes Neverball's frames several times longer and now and then holds one
# for 10 to 20 s.
neverball_home() {
  mkdir -p "$1/.neverball"
  printf 'fullscreen 0\nwidth %s\nheight %s\nvsync 0\nnice 0\naniso %s\n' "$2" "$3" "${4:-0}" \
    > "$1/.neverball/neverballrc"
}
