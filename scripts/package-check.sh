#!/usr/bin/env bash
# Builds the Debian package of fivecharts as Debian builds packages
# (dpkg-buildpackage -us -uc -b with debian/, the test suite included) in a
# copy of the tracked sources in build-pkg/first/, and checks what it built:
# lintian --pedantic on the .changes (errors and warnings fail), the -dbgsym
# package, the desktop entry and AppStream validators and hardening-check on
# what the package installs, and the packaged program unpacked, started and
# closed (debian/tests/start-and-close, the autopkgtest). A second build
# without the tests, in another folder, later and under the other umask
# (0002 where the caller's is 0022, else 0022), must give byte-identical
# .debs and pass lintian as well.
#
# Only on a throwaway machine (CI=true) or when asked
# (FIVECHARTS_PACKAGE_INSTALL=1) does it also run the autopkgtest as Debian
# does (autopkgtest's null runner installs the package on this machine) and
# purge the package again. Installs whatever it needs first; exits non-zero,
# saying what failed, on any failure. DEB_BUILD_OPTIONS=parallel=N sets the
# builds' parallelism (the number of processors by default).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

package_dir="$repo_root/build-pkg"
app_id=io.github.fivecharts.FiveCharts
icon_sizes=(16 24 32 48 64 128 256)
expected_files=(
    usr/bin/fivecharts
    "usr/share/applications/$app_id.desktop"
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "usr/share/metainfo/$app_id.metainfo.xml"
    usr/share/man/man1/fivecharts.1.gz
    usr/share/doc/fivecharts/copyright
    usr/share/doc/fivecharts/changelog.gz
)
for size in "${icon_sizes[@]}"; do
    expected_files+=("usr/share/icons/hicolor/${size}x$size/apps/$app_id.png")
done

fail() {
    echo "package-check: FAILED: $*" >&2
    exit 1
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages "${build_packages[@]}" "${test_packages[@]}" "${package_check_packages[@]}"

parallel=$(sed -n 's/.*\bparallel=\([0-9][0-9]*\).*/\1/p' <<<"${DEB_BUILD_OPTIONS:-}")
parallel=${parallel:-$(nproc)}

# build_package FOLDER UMASK [nocheck]: copies the tracked files of the work
# tree (as they are, uncommitted changes included; git add a new file, and
# git rm one removed) into FOLDER/fivecharts
# and builds there under UMASK, without the tests with nocheck. The packages
# land in FOLDER, the whole log in FOLDER/build.log.
build_package() {
    local folder=$1 mask=$2 options="parallel=$parallel" profiles=()
    if [ "${3:-}" = nocheck ]; then
        options="nocheck $options"
        profiles=(-Pnocheck)
    fi
    rm -rf "$folder"
    mkdir -p "$folder/fivecharts"
    echo "package-check: building in $folder (umask $mask, DEB_BUILD_OPTIONS=\"$options\")"
    if ! (
        umask "$mask"
        cd "$repo_root"
        git ls-files -z | while IFS= read -r -d '' file; do
            if [ -e "$file" ]; then printf '%s\0' "$file"; fi
        done | tar --null -T - -cf - |
            tar -C "$folder/fivecharts" --no-same-permissions --no-same-owner -xf -
        cd "$folder/fivecharts"
        DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -b "${profiles[@]}"
    ) >"$folder/build.log" 2>&1; then
        tail -n 60 "$folder/build.log" >&2
        fail "dpkg-buildpackage in $folder (the whole log: $folder/build.log)"
    fi
}

# Errors and warnings fail; information and pedantic notes are shown. None
# is overridden.
run_lintian() {
    lintian --pedantic --display-info --fail-on error,warning "$1" 2> >(grep -v 'root privileges' >&2) ||
        fail "lintian reports errors or warnings on $1"
    echo "package-check: lintian reports no errors or warnings on $1"
}

version=$(dpkg-parsechangelog -l "$repo_root/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
first="$package_dir/first"
build_package "$first" "$(umask)"
changes="$first/fivecharts_${version}_$arch.changes"
deb="$first/fivecharts_${version}_$arch.deb"
dbgsym="$first/fivecharts-dbgsym_${version}_$arch.deb"
for file in "$changes" "$deb" "$dbgsym"; do
    [ -f "$file" ] || fail "dpkg-buildpackage made no $file"
done
run_lintian "$changes"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpacked="$work/root"
dpkg-deb -x "$deb" "$unpacked" || fail "dpkg-deb -x $deb"
for file in "${expected_files[@]}"; do
    [ -f "$unpacked/$file" ] || fail "the package holds no /$file"
done

# The debug symbols of the very binary the package holds.
build_id=$(readelf -n "$unpacked/usr/bin/fivecharts" | sed -n 's/.*Build ID: *//p')
[ -n "$build_id" ] || fail "/usr/bin/fivecharts has no build id"
dbgsym_files=$(dpkg-deb -c "$dbgsym") || fail "dpkg-deb -c $dbgsym"
grep -q "usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug$" <<<"$dbgsym_files" ||
    fail "$dbgsym holds no debug symbols for build id $build_id"
echo "package-check: $(basename "$dbgsym") holds the debug symbols of /usr/bin/fivecharts"

# The copyright file carries the licence in LICENSE.
diff <(sed -n '/^Permission/,$p' "$repo_root/LICENSE") \
    <(sed -n '/^License: Expat$/,$p' "$unpacked/usr/share/doc/fivecharts/copyright" |
        sed -n '/^ Permission/,$p' | sed 's/^ //; s/^\.$//') ||
    fail "the licence in /usr/share/doc/fivecharts/copyright is not the one in LICENSE"

desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate $app_id.desktop"
appstreamcli validate --pedantic --no-net "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate --pedantic $app_id.metainfo.xml"
# The manual page: no groff warning, and the window's title and the button's
# name shown also where the output has no Cyrillic.
manual="$unpacked/usr/share/man/man1/fivecharts.1.gz"
groff_says=$(zcat "$manual" | groff -ww -z -man 2>&1)
[ -z "$groff_says" ] || fail "groff -ww warns on the manual page: $groff_says"
for locale in C C.UTF-8; do
    shown=$(LC_ALL=$locale MANWIDTH=80 man -l "$manual" 2>&1)
    case $locale in C) title=Divelan button="Postroit'" ;; *) title=Дивелан button=Построить ;; esac
    for name in "$title" "$button"; do
        grep -qF "$name" <<<"$shown" || fail "man -l under LC_ALL=$locale does not show $name"
    done
done
echo "package-check: the package's files are there and its desktop entry, metainfo and manual page are valid"

# Hardening: PIE, stack protector, relro and bind-now, as hardening-check
# sees them in the binary. Its fortify test fails wherever every checkable
# call has a size known only at run time, as here, and its control-flow test
# reads a note the linker keeps only when every object has it, which
# Debian's C start-up files (Scrt1.o, crti.o) lack; so the compile commands
# are checked for every compiler flag of Debian's hardening instead, as this
# release's dpkg-buildflags gives them (what hardening=+all adds over -all).
# Debian 13's hardening-check also tests branch protection, which only
# arm64 has (-mbranch-protection, which dpkg-buildflags adds there alone).
hardening_flags() {
    local flags=$1
    comm -23 <(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$flags" | tr ' ' '\n' | sort -u) \
        <(DEB_BUILD_MAINT_OPTIONS=hardening=-all dpkg-buildflags --get "$flags" | tr ' ' '\n' | sort -u)
}
mapfile -t compile_hardening < <(hardening_flags CPPFLAGS; hardening_flags CXXFLAGS)
skipped=(--nofortify --nocfprotection)
# (Its help is read whole first: hardening-check --help exits with 1.)
hardening_help=$(hardening-check --help 2>&1 || true)
if grep -q -e --nobranchprotection <<<"$hardening_help" &&
    ! printf '%s\n' "${compile_hardening[@]}" | grep '^-mbranch-protection' >/dev/null; then
    skipped+=(--nobranchprotection)
fi
hardening-check "${skipped[@]}" "$unpacked/usr/bin/fivecharts" ||
    fail "/usr/bin/fivecharts lacks some of Debian's hardening"
compile_commands=("$first"/fivecharts/obj-*/compile_commands.json)
for flag in "${compile_hardening[@]}"; do
    # (The second grep reads all: with -q, the first could end on SIGPIPE.)
    if grep '"command"' "${compile_commands[0]}" | grep -v -F -e " $flag " >/dev/null; then
        fail "some files of the package build are compiled without $flag"
    fi
done
echo "package-check: every file of the package is compiled with ${compile_hardening[*]}"

# The package's program, unpacked: it needs nothing from the package but its
# own files.
"$repo_root/debian/tests/start-and-close" "$unpacked" || fail "the unpacked program"

# The same .debs again, from another folder, at another time, under the other
# umask.
second_umask=0002
[ "$(umask)" = 0002 ] && second_umask=0022
second="$package_dir/second-build"
build_package "$second" "$second_umask" nocheck
for built in "$deb" "$dbgsym"; do
    again="$second/$(basename "$built")"
    if ! cmp "$built" "$again"; then
        diff <(dpkg-deb -c "$built") <(dpkg-deb -c "$again") >&2 || true
        fail "$again differs from $built (diffoscope shows how)"
    fi
done
echo "package-check: the second build, under umask $second_umask, made the same bytes"
run_lintian "$second/fivecharts_${version}_$arch.changes"

if [ "${CI:-}" = "true" ] || [ "${FIVECHARTS_PACKAGE_INSTALL:-}" = "1" ]; then
    remove_package() {
        DEBIAN_FRONTEND=noninteractive as_root apt-get purge -y -qq -o DPkg::Lock::Timeout=300 \
            fivecharts >/dev/null 2>&1 || true
    }
    trap 'remove_package; rm -rf "$work"' EXIT
    as_root autopkgtest "$first/fivecharts/" "$deb" -- null || fail "autopkgtest"
    remove_package
    ! dpkg-query -W -f='${Status}' fivecharts 2>/dev/null | grep -q 'install ok installed' ||
        fail "fivecharts is still installed after the purge"
    echo "package-check: autopkgtest installed the package, passed and it is purged again"
fi
echo "package-check: passed"
