# Sourced by the README's commands: installs the Debian packages the build, the tests and
# the client need, asking apt only for what is missing.
QV_PACKAGES=(
  build-essential cmake ninja-build mold pkg-config git python3
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-httpserver-dev qt6-positioning-dev
  qt6-image-formats-plugins qt6-qpa-plugins
  qcoro-qt6-dev nlohmann-json3-dev libsecret-1-dev libgl-dev
  libx11-dev libxcb1-dev libxcb-screensaver0-dev libxtst-dev
  fonts-manrope fonts-material-design-icons-iconfont
  gnome-keyring libsecret-tools dbus dbus-x11 xvfb xauth trayer
)
# CI only: the Windows layer's cross build and its checks under wine (scripts/test-win32),
# lld, which links the Windows program and suites (platform/win32/mingw-lld-link),
# xdotool for the Windows program's windows under wine (scripts/test-windows), and clang 19
# with its sanitizer and libFuzzer runtimes (the sanitizer build, scripts/fuzz;
# llvm-19 for the symbolizer that puts names on their stack traces).
QV_CI_PACKAGES=(
  g++-mingw-w64-x86-64-posix lld wine64 wine xdotool
  clang-19 libclang-rt-19-dev llvm-19
)

qv_install_deps() {
  local missing=() pkg
  for pkg in "${QV_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
