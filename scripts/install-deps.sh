#!/usr/bin/env bash
# Installs every Debian 12 package Pelu needs to build, run and test.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config ccache git
  # the test command ends the builds it started beside one that failed (pgrep)
  procps
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev qt6-multimedia-dev
  qt6-webengine-dev qt6-webengine-dev-tools qt6-charts-dev qt6-image-formats-plugins
  qt6-l10n-tools libgl-dev
  # Qt's own texts (key names, standard dialogs) in the interface language
  qt6-translations-l10n
  # store, crypto, HTML, media
  libsqlite3-dev sqlite3 libsodium-dev libgumbo-dev libglib2.0-dev libicu-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  # X11
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-xtest0-dev libxcb-xfixes0-dev libxcb-damage0-dev libxcb-keysyms1-dev
  libxcb-ewmh-dev libxcb-icccm4-dev libxcb-xinput-dev libxcb-randr0-dev libxcb-res0-dev libxcb-shape0-dev
  libxcb-record0-dev
  xvfb xauth xclip xdotool openbox trayer x11-utils x11-xserver-utils xcompmgr xdg-utils
  # window managers and a panel the window placement tests run under
  twm tint2
  # a panel that draws tray items itself (StatusNotifierItem), its settings switched while it runs
  xfce4-panel xfconf
  # tests and benchmarks (xterm and lxterminal, a VTE terminal: paste targets; pcmanfm, whose
  # copied file lists end in a NUL)
  libgtest-dev libgmock-dev libbenchmark-dev openssl xterm lxterminal pcmanfm zlib1g-dev
  # MATE's and Xfce's VTE terminals, which take their copy again as a tab closes, and Xfce's
  # editor, whose windows are all one program's: the copies the capture tests tell apart
  mate-terminal xfce4-terminal mousepad
  # a file system that does not answer, as a mount that hangs, for the stop tests
  libfuse3-dev fuse3
  # the bus launcher the D-Bus library starts where there is no session bus, for the stop tests
  dbus-x11
  # the file managers of Xfce and MATE: the programs their copies are named after, and the
  # clipboard type Caja pastes from
  thunar caja
  # LXDE's panel, whose default bar is a gradient the tray glyph must read on
  lxpanel
  # a MATE session (window manager, panel, settings daemon) the stop and focus tests run in, and
  # xfwm4, which hands the focus on its own way; an icon theme the tests name through XSETTINGS
  marco mate-panel mate-settings-daemon xfwm4 adwaita-icon-theme
  # the installed desktop entry checked as menus read it, its icon found in the hicolor theme
  desktop-file-utils hicolor-icon-theme
  # the side-by-side run against a peer clipboard manager
  copyq dbus
  locales fonts-dejavu-core
  # colour emoji of the spaces bar and the emoji picker
  fonts-noto-color-emoji
  # Chinese texts shown in every language (emoji picker headings, its search placeholder)
  fonts-wqy-microhei
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "pelu: installing ${#missing[@]} missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Tests read and write numbers under a German locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/; s/^# *en_US.UTF-8 UTF-8/en_US.UTF-8 UTF-8/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
