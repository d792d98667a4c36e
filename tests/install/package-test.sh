#!/bin/bash
# Builds the Debian package as the README does (cpack -G DEB, into a folder
# of its own), reads it back and installs it into a throw-away root: its name
# and version are the project's, it holds the install's whole tree and
# nothing of the tests, it declares a package for every library its programs
# link and for what the studio starts by name, and lintian finds no error.
# From the root, the desktop entry's command starts the studio through its
# launcher as a new user meets it: sign-up, log-out, log-in again on the
# launcher's back end; and it answers --version.
# Usage: package-test.sh <source folder> <build folder>
set -u
source_dir=${1:?usage: package-test.sh <source folder> <build folder>}
build=${2:?usage: package-test.sh <source folder> <build folder>}
app_id=org.veltocast.VeltoCast
work=$(mktemp -d)
root="$work/root"
failures=0

fail() {
	echo "FAIL: $*" >&2
	failures=$((failures + 1))
}

wait_for() {
	local tenths=$1
	shift
	local i
	for ((i = 0; i < tenths; i++)); do
		"$@" && return 0
		sleep 0.1
	done
	return 1
}

. "$(dirname "$0")/studio-session.sh"
cleanup() {
	end_session "$root"
	rm -rf "$work"
}
trap cleanup EXIT

# The project's one version, as its top CMakeLists.txt names it.
version=$(sed -n 's/^project(VeltoCast VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || { fail "no version in CMakeLists.txt"; exit 1; }

started=$(date +%s)
if ! (cd "$build" && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1; then
	cat "$work/cpack.log" >&2
	fail "cpack -G DEB failed"
	exit 1
fi
deb="$work/package/veltocast_${version}_amd64.deb"
[ -f "$deb" ] || { fail "no $(basename "$deb"): $(ls "$work/package")"; exit 1; }
echo "package built in $(($(date +%s) - started)) s"

[ "$(dpkg-deb -f "$deb" Package)" = veltocast ] || fail "the package is not named veltocast"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "the package is not for amd64"

# Its contents: the install's whole tree, under /usr.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort >"$work/contents"
if ! cmake --install "$build" --prefix "$work/expected" >"$work/install.log" 2>&1; then
	cat "$work/install.log" >&2
	fail "cmake --install failed"
	exit 1
fi
(cd "$work/expected" && find . -mindepth 1 | sed 's|^\.|/usr|') | sort >"$work/installed"
missing=$(comm -13 "$work/contents" "$work/installed")
[ -z "$missing" ] || fail "the package lacks what the install has: $(echo "$missing" | head -20 | tr '\n' ' ')"
lib=/usr/lib/veltocast
for path in /usr/bin/veltocast $lib/bin/64bit/VeltoCast $lib/bin/64bit/velto-backend $lib/bin/64bit/VeltoDaemon \
	$lib/bin/64bit/sysprobe $lib/bin/64bit/libveltocast-base.so $lib/bin/64bit/libveltocast-frontend.so \
	$lib/bin/64bit/libwebview-engine.so $lib/data \
	/usr/share/veltocast/velto-studio/locale /usr/share/veltocast/velto-backend/content \
	/usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml \
	/usr/share/icons/hicolor/scalable/apps/$app_id.svg /usr/share/doc/veltocast/copyright \
	/usr/share/doc/veltocast/changelog.gz /usr/share/man/man1/veltocast.1.gz; do
	grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
for size in 16 22 24 32 48 64 128 256 512; do
	grep -qxF "/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png" "$work/contents" || fail "the package lacks the ${size}x${size} icon"
done
# Every module of the build, and every program and library of its run
# folder but the tests' benchmarks.
for file in "$build"/run/velto-plugins/64bit/*.so; do
	grep -qxF "$lib/velto-plugins/64bit/$(basename "$file")" "$work/contents" || fail "the package lacks the module $(basename "$file")"
done
for file in "$build"/run/bin/64bit/*; do
	name=$(basename "$file")
	case "$name" in *-bench) continue ;; esac
	grep -qxF "$lib/bin/64bit/$name" "$work/contents" || fail "the package lacks $name"
done
# Nothing the tests build: their programs, modules and benchmarks.
sed 's|.*/||' "$work/contents" | sort -u >"$work/names"
tests_in=$(comm -12 "$work/names" <({ find "$build/tests/bin" -type f -printf '%f\n'; ls "$build/run/bin/64bit" | grep -- '-bench$'; } | sort -u))
[ -z "$tests_in" ] || fail "the package holds the tests' files: $(echo "$tests_in" | tr '\n' ' ')"
grep -E '(^|/)tests?(/|$)|gtest|gmock' "$work/contents" && fail "the package holds test files"

dpkg-deb -x "$deb" "$root" || { fail "the package does not extract"; exit 1; }
# Every ELF file of the package: no search path into the build, and a
# declared package for every library it links that the package lacks.
depends=$(dpkg-deb -f "$deb" Depends)
names() { tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g; s/:any$//' | grep -v '^$' | sort -u; }
declared=$(names <<<"$depends")
# Declared, or come with a declared package.
covering=$( (echo "$declared"
	dpkg-query -W -f='${Depends},${Pre-Depends}\n' $declared 2>/dev/null | names) | sort -u)
# The package owning each path given, as "path package" (merged /usr: a
# file may be known under /lib or /usr/lib).
owners() {
	local path
	for path in "$@"; do
		echo "$path"
		case "$path" in /usr/*) echo "${path#/usr}" ;; *) echo "/usr$path" ;; esac
	done | xargs dpkg -S 2>/dev/null | sed 's/^\([^:,]*\)[^ ]* \(.*\)$/\2 \1/' |
		sed 's|^/usr/|/|' | sort -u -k1,1
}
ours=$(find "$root$lib" -name '*.so*' -printf '%f\n' | sort -u)
: >"$work/needed"
while IFS= read -r -d '' file; do
	readelf -h "$file" >/dev/null 2>&1 || continue
	readelf -d "$file" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -qF "$build" &&
		fail "${file#"$root"} searches the build folder for libraries"
	readelf -d "$file" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | while read -r needed; do
		grep -qxF "$needed" <<<"$ours" || echo "$needed ${file#"$root"}"
	done >>"$work/needed"
done < <(find "$root/usr" -type f -print0)
ldconfig -p | awk '/x86-64/ { print $1, $NF }' | sort -u -k1,1 >"$work/system-libraries"
sort -u -k1,1 "$work/needed" | join - "$work/system-libraries" >"$work/linked"
sort -u -k1,1 "$work/needed" | join -v1 - "$work/system-libraries" | while read -r needed user; do
	fail "$user links $needed, which this system does not have"
done
# What runs by name: Debian's engine modules and their muxer helper, the web
# page process, and the servers the local back end starts.
by_name=(/usr/lib/x86_64-linux-gnu/obs-plugins/obs-ffmpeg.so /usr/lib/x86_64-linux-gnu/obs-plugins/obs-ffmpeg/obs-ffmpeg-mux
	/usr/lib/qt6/libexec/QtWebEngineProcess /usr/sbin/nginx /usr/lib/nginx/modules/ngx_rtmp_module.so /usr/sbin/mosquitto
	/usr/bin/mosquitto_passwd)
owners $(awk '{ print $3 }' "$work/linked") "${by_name[@]}" >"$work/owners"
owner() { awk -v p="${1#/usr}" '$1 == p { print $2; exit }' "$work/owners"; }
while read -r needed user path; do
	package=$(owner "$path")
	if [ -z "$package" ]; then
		fail "no package owns $path ($needed, linked by $user)"
	elif ! grep -qxF "$package" <<<"$covering"; then
		fail "$user links $needed from $package, which the package does not declare"
	fi
done <"$work/linked"
for path in "${by_name[@]}"; do
	package=$(owner "$path")
	if [ -z "$package" ]; then
		fail "no package on this system owns $path"
	elif ! grep -qxF "$package" <<<"$covering"; then
		fail "$path comes with $package, which the package does not declare"
	fi
done
# Each declared name is a package, or one an installed package provides, of
# this system or of its archive.
provided=$(dpkg-query -W -f='${Provides}\n' | names)
for d in $declared; do
	dpkg-query -W -f='${Status}' "$d" 2>/dev/null | grep -q "install ok installed" && continue
	grep -qxF "$d" <<<"$provided" && continue
	apt-cache policy "$d" 2>/dev/null | grep -q 'Candidate: [^(]' && continue
	# With no package lists there is no archive to ask.
	apt-cache policy libc6 2>/dev/null | grep -q 'Candidate: [^(]' || continue
	fail "the package depends on $d, which Debian does not have"
done

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
grep -E '^E: ' "$work/lintian.log" && fail "lintian finds errors"

# The version and date of the release, the same in the AppStream data, the
# changelog and the package.
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
release=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$metainfo")
changelog=$(zcat "$root/usr/share/doc/veltocast/changelog.gz")
changed=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' <<<"$changelog" | head -1)
[ "${release% *}" = "$version" ] || fail "the AppStream release is '${release% *}', not $version"
[ "$(head -1 <<<"$changelog" | sed -n 's/^veltocast (\([^)]*\)).*/\1/p')" = "$version" ] || fail "the changelog is not of $version"
[ -n "$changed" ] && [ "$(date -u -d "$changed" +%F)" = "${release#* }" ] ||
	fail "the changelog's date '$changed' is not the AppStream release's ${release#* }"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
	{ cat "$work/appstream.log" >&2; fail "the AppStream data does not validate"; }

# The studio from the root, started as the menu starts it: the desktop
# entry's command, found on the path.
session_path="$root/usr/bin:/usr/bin:/bin"
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$app_id.desktop")
[ "$(PATH=$session_path command -v "${command%% *}")" = "$root/usr/bin/veltocast" ] ||
	fail "the desktop entry's command '$command' is not the package's launcher"
start_display || { fail "Xvfb did not start"; exit 1; }
answer=$(as_user veltocast --version 2>/dev/null)
[[ $answer =~ ^VeltoCast\ -\ [0-9]+\.[0-9] ]] || fail "veltocast --version answered '$answer'"
start_studio "$work/studio.log" $command
if sign_up_log_out_and_in grace@example.com Grace 'package#2027'; then
	grep -q "bin_path=$root$lib/velto-plugins/64bit/" "$work/studio.log" || fail "modules came from outside the root"
fi

if [ "$failures" -ne 0 ]; then
	[ -f "$work/studio.log" ] && { echo "--- studio output (last lines)" >&2; tail -40 "$work/studio.log" >&2; }
	exit 1
fi
echo "package: $(basename "$deb"), its contents, dependencies, release and a user's first run from it all fine"
