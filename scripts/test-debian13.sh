#!/usr/bin/env bash
# Runs the plain test pass (scripts/test.sh without the sanitizer passes) in a Debian 13 (trixie) root, so that the
# newer compiler, converters and test libraries of the current release are met in CI and not first by a user.
#
# The root is made with debootstrap (minbase) from the Debian archive, and scripts/install-packages.sh, run inside it,
# installs scripts/debian-packages.txt there as on any machine. Making it takes minutes, so it is kept in
# /var/cache/zuvola/debian13, outside any clone, from one run to the next; a stamp beside it holds the hash of the
# package list, the install script and this script, and when one of them changes the root is removed and made anew.
# The clone is mounted into the root for the run and builds into its own build-debian13/ folder. Needs root (CI runs
# as root; otherwise sudo is asked).
set -euo pipefail
clone=$(cd "$(dirname "$0")/.." && pwd)
[[ $(id -u) -eq 0 ]] || exec sudo "$clone/scripts/test-debian13.sh" "$@"

cache=/var/cache/zuvola
system=$cache/debian13
stamp=$cache/debian13.stamp
mirror=http://deb.debian.org/debian
export DEBIAN_FRONTEND=noninteractive

# The mount points of a folder and under it, deepest first.
mounts_under() {
  awk -v top="$1" '$2 == top || index($2, top "/") == 1 { print $2 }' /proc/mounts | sort -r
}

unmount_all() {
  local point
  for point in $(mounts_under "$1"); do
    umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null || true
  done
}

# A root folder is removed only once nothing is mounted in it any more: a bind-mounted clone or /dev would
# otherwise be emptied with it.
remove_root() {
  [[ -e $1 ]] || return 0
  unmount_all "$1"
  if [[ -n $(mounts_under "$1") ]]; then
    echo "test-debian13: $1 still has mounts, so it is not removed" >&2
    return 1
  fi
  rm -rf "$1"
}

# The root is first mounted on itself, so that its / is a mount point as on a machine: unshare -m, with which a
# test gets a mount namespace of its own, refuses a / that is not.
mount_system_folders() {
  mount --bind "$1" "$1"
  mkdir -p "$1/proc" "$1/sys" "$1/dev"
  mount -t proc proc "$1/proc"
  mount --rbind /sys "$1/sys"
  mount --make-rslave "$1/sys"
  mount --rbind /dev "$1/dev"
  mount --make-rslave "$1/dev"
}

# The programs this script runs on the machine itself.
host_tools=()
command -v debootstrap >/dev/null 2>&1 || host_tools+=(debootstrap)
if [[ ${#host_tools[@]} -gt 0 ]]; then
  if ! apt-get install -y --no-install-recommends "${host_tools[@]}"; then
    apt-get update
    apt-get install -y --no-install-recommends "${host_tools[@]}"
  fi
fi

mkdir -p "$cache"
# One run at a time uses or remakes the root.
exec 9>"$cache/debian13.lock"
flock 9

cleanup() {
  unmount_all "$system"
  [[ -z ${building:-} ]] || remove_root "$building"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

wanted=$(cat "$clone/scripts/debian-packages.txt" "$clone/scripts/install-packages.sh" "$clone/scripts/test-debian13.sh" |
         sha256sum | cut -d' ' -f1)
if [[ ! -d $system || ! -f $stamp || $(cat "$stamp") != "$wanted" ]]; then
  echo "test-debian13: making the Debian 13 root in $system"
  rm -f "$stamp"
  remove_root "$system"
  # It is made beside the old place and renamed once complete, so an interrupted run leaves no half-made root.
  building=$system.new
  remove_root "$building"
  debootstrap --variant=minbase trixie "$building" "$mirror"
  mkdir -p "$building/tmp/zuvola-setup/scripts"
  cp "$clone/scripts/install-packages.sh" "$clone/scripts/debian-packages.txt" "$building/tmp/zuvola-setup/scripts/"
  mount_system_folders "$building"
  chroot "$building" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    /tmp/zuvola-setup/scripts/install-packages.sh
  chroot "$building" apt-get clean
  unmount_all "$building"
  rm -rf "$building/tmp/zuvola-setup"
  mv "$building" "$system"
  building=
  echo "$wanted" > "$stamp"
fi

mount_system_folders "$system"
mkdir -p "$system/zuvola"
mount --bind "$clone" "$system/zuvola"
chroot "$system" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 CI="${CI:-}" \
  ZUVOLA_BUILD_DIR=/zuvola/build-debian13 ZUVOLA_SKIP_SANITIZE=1 ZUVOLA_SKIP_TSAN=1 /zuvola/scripts/test.sh
