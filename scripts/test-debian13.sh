#!/usr/bin/env bash
# Runs the README's two commands on Debian 13 (trixie), on any Debian
# machine: makes a minimal trixie root with debootstrap from the archive this
# machine's apt reads, puts a clean clone of this repository's HEAD into it
# (committed work only) and runs `bash scripts/test.sh` there, which installs
# what it needs inside the root as on a fresh Debian 13 machine, and then
# `bash scripts/run.sh` on an X server of its own, whose window is closed.
# Exits with 0 when both passed. Prints how long each phase took.
#
# The root is entered through pivot_root in a mount and process namespace of
# its own, not chroot: the kernel refuses a chrooted process the user
# namespaces the screen reader's test runs Orca in. Everything mounted for
# the root lives in that namespace and goes with it, on failure and
# interruption too; every process started in it ends with it.
#
# What a second run reuses: the debootstrap root (rebuilt when the archive or
# release changes) and the packages apt downloaded, which apt checks against
# the archive's index before using them. The root the tests run in is a fresh
# copy each time. All of it is kept in FIVECHARTS_DEBIAN13_CACHE, by default
# build-debian13/ in the repository (a folder outside the clone keeps it
# across fresh clones). FIVECHARTS_DEBIAN_MIRROR overrides the archive.
#
# Needs root (as root or through sudo), for debootstrap and the namespaces;
# installs debootstrap if it is missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

release=trixie
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=CI,FIVECHARTS_DEBIAN13_CACHE,FIVECHARTS_DEBIAN_MIRROR,DEB_BUILD_OPTIONS \
        bash "${BASH_SOURCE[0]}" "$@"
fi

cache=${FIVECHARTS_DEBIAN13_CACHE:-$repo_root/build-debian13}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
base="$cache/base"
root="$cache/root"
debs="$cache/debs"

started=$SECONDS
phase_started=$SECONDS
phase() {
    echo "test-debian13: $1 took $((SECONDS - phase_started)) s"
    phase_started=$SECONDS
}

# The Debian archive this machine's apt installs its own release from.
mirror() {
    if [ -n "${FIVECHARTS_DEBIAN_MIRROR:-}" ]; then
        echo "$FIVECHARTS_DEBIAN_MIRROR"
        return
    fi
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
        awk -v release="$codename" '!found && $2 == release && $3 == "main" { print $1; found = 1 }' |
        grep . || {
        echo "test-debian13: no Debian archive for '$codename' in this machine's apt sources;" \
            "set FIVECHARTS_DEBIAN_MIRROR" >&2
        return 1
    }
}

ensure_packages debootstrap git
archive=$(mirror)
echo "test-debian13: Debian 13 from $archive, in $cache"

# The process the root is entered with (unshare), ended on any exit of this
# script, interrupted too; the namespace's mounts and processes go with it.
# unshare blocks SIGINT and SIGTERM while it waits for its child, so it is
# killed, and --kill-child has the kernel kill the namespace's first process,
# whose end ends every other process in it.
entered=""
# Whether anything is mounted at or under the root, as this machine sees it.
mounted_under_root() {
    findmnt -rn -o TARGET |
        awk -v root="$root" '$0 == root || index($0, root "/") == 1 { found = 1 } END { exit !found }'
}
cleanup() {
    local status=$?
    if [ -n "$entered" ] && kill -0 "$entered" 2>/dev/null; then
        echo "test-debian13: ending what runs in the root" >&2
        kill -KILL "$entered" 2>/dev/null || true
        wait "$entered" 2>/dev/null || true
    fi
    # Nothing was mounted outside the namespace; a mount left under the root
    # would be a fault of this script, so it is undone and reported.
    if mounted_under_root; then
        echo "test-debian13: unmounting what was left mounted under $root" >&2
        umount -R -l "$root" || true
        status=1
    fi
    echo "test-debian13: $( ((status == 0)) && echo passed || echo FAILED) after" \
        "$((SECONDS - started)) s"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# 1. The debootstrap root, made once per archive.
key="$release minbase $archive"
if [ ! -f "$base/.complete" ] || [ "$(cat "$base/.complete")" != "$key" ]; then
    rm -rf "$base" "$base.new"
    debootstrap --variant=minbase "$release" "$base.new" "$archive" >"$cache/debootstrap.log" 2>&1 || {
        tail -n 30 "$cache/debootstrap.log" >&2
        echo "test-debian13: debootstrap failed (log: $cache/debootstrap.log)" >&2
        exit 1
    }
    # No services start while packages install in the root.
    printf '#!/bin/sh\nexit 101\n' >"$base.new/usr/sbin/policy-rc.d"
    chmod 755 "$base.new/usr/sbin/policy-rc.d"
    echo "$key" >"$base.new/.complete"
    mv "$base.new" "$base"
    phase "debootstrap of $release"
else
    echo "test-debian13: reusing the debootstrap root of $(date -r "$base/.complete" '+%F %R')"
fi

# 2. A fresh copy of it with a clean clone of HEAD. (Nothing is mounted
# under the old root outside the namespace it ran in; removing it with a
# mount in it would reach into what is mounted.)
if mounted_under_root; then
    echo "test-debian13: something is mounted under $root; not removing it" >&2
    exit 1
fi
rm -rf --one-file-system "$root"
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$debs" "$root/src"
git clone -q --no-hardlinks "$repo_root" "$root/src/fivecharts"
echo "test-debian13: testing $(git -C "$root/src/fivecharts" log -1 --format='%h %s')"
phase "a fresh root (the last run's removed) and the clone"

# 3. What runs in the root, as root, in the clone: both of the README's
# commands as on a fresh machine.
cat >"$root/src/test-in-root.sh" <<'EOF'
set -euo pipefail
cd /src/fivecharts
# A root made earlier is brought up to the archive first, and packages kept
# from earlier runs that the archive no longer has are dropped.
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get dist-upgrade -y -qq >/dev/null
apt-get autoclean -qq
start=$SECONDS
bash scripts/test.sh
echo "test-debian13: scripts/test.sh took $((SECONDS - start)) s"
# The other command, on an X server of its own: run.sh opens the window
# (built already), which is closed as a window manager closes it, and the
# program must exit with 0.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
    bash scripts/run.sh & program=$!
    window=$(build/tools/program_window "$program" 60)
    build/tools/close_window "$window"
    wait "$program"'
echo "test-debian13: scripts/run.sh opened the window, which closed with exit code 0"
EOF

# 4. Into the root: a mount and process namespace of its own, the root made
# the namespace's / by pivot_root, and there the script above.
inside=$(cat <<'EOF'
set -euo pipefail
root=$1 debs=$2
mount --make-rprivate /
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount --bind "$debs" "$root/var/cache/apt/archives"
cd "$root"
mkdir -p .old-root
pivot_root . .old-root
umount -l /.old-root
rmdir /.old-root
exec env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    TERM=dumb LANG=C.UTF-8 CI="${CI:-}" DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" \
    bash /src/test-in-root.sh
EOF
)
unshare --mount --pid --fork --kill-child bash -c "$inside" inside "$root" "$debs" &
entered=$!
status=0
wait "$entered" || status=$?
entered=""
phase "the README's commands in the root"
exit "$status"
