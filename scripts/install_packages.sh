# Sourced: swath_install_packages PACKAGE... installs those of the Debian packages that are
# missing, as root or through sudo (naming the command to run when neither is at hand). With
# SWATH_FOREIGN_ARCH set (arm64) it first adds that architecture to dpkg where a package is
# missing.
swath_install_packages() {
  local missing=() p sudo=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "swath: missing packages and no sudo to install them; as root, run:" >&2
      echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
      return 1
    fi
  fi
  if [ -n "${SWATH_FOREIGN_ARCH:-}" ] &&
     ! dpkg --print-foreign-architectures | grep -qx "$SWATH_FOREIGN_ARCH"; then
    echo "swath: adding the $SWATH_FOREIGN_ARCH architecture to dpkg" >&2
    "${sudo[@]}" dpkg --add-architecture "$SWATH_FOREIGN_ARCH"
  fi
  echo "swath: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
