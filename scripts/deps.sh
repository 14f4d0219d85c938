# Installs the Debian packages listed in scripts/packages.txt that are missing. Sourced by test.sh and run.sh.
lyr_install_deps() {
  local list="$1" missing=() pkg
  while read -r pkg; do
    [ -z "$pkg" ] && continue
    case "$pkg" in \#*) continue ;; esac
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done < "$list"
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

# Lets every clone on this machine share one compiler cache (in the user's cache folder, or CCACHE_DIR when set):
# paths below the clone are hashed relative to it, so a clone in another folder hits the same entries.
lyr_use_compiler_cache() {
  command -v ccache >/dev/null 2>&1 || return 0
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
  # No depend mode: it keys an object on the headers its dependency file lists, which leaves out the content of the
  # tests' precompiled header, so an object built against an older header layout would be reused. Direct mode hashes
  # the precompiled header itself.
  unset CCACHE_DEPEND
  export CCACHE_NODEPEND=1
}
