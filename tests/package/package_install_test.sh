#!/usr/bin/env bash
# Builds the Debian package from a built tree, checks it with lintian, the
# desktop entry and AppStream validators, installs it with dpkg into a
# scratch root (never onto this machine), runs both programs from there and
# removes it again.
#   tests/package/package_install_test.sh BUILD_DIR
# Exits 77 (skipped) when the Debian tools are missing.
set -euo pipefail

build=$(cd "$1" && pwd)
for tool in cpack dpkg dpkg-deb lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "package test: $tool is missing (scripts/setup installs it)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target fenro_changelog >/dev/null
echo "package test: building the package"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log") || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/out/fenro_*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
echo "package test: Depends: $depends"
if grep -Eq -- '-dev([ ,(]|$)' <<<"$depends"; then
  echo "package test: the package depends on a development package"
  exit 1
fi

echo "package test: lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"
if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -Eq 'postinst|prerm|postrm|preinst'; then
  echo "package test: the package has maintainer scripts, which cannot run in the scratch root"
  exit 1
fi

root="$work/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
# The scratch root has no packages of its own: the runtime dependencies are
# this machine's, so they are not checked there.
# The package has no maintainer scripts, so nothing runs inside the root.
scratch_dpkg() { dpkg --root="$root" --force-not-root --force-depends "$@" >>"$work/dpkg.log" 2>&1 || {
  cat "$work/dpkg.log"
  return 1
}; }

echo "package test: installing into $root"
scratch_dpkg --install "$deb"

desktop-file-validate "$root/usr/share/applications/io.github.fenro.Fenro.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.fenro.Fenro.metainfo.xml" >/dev/null
for size in 16 32 48 64 128 256 512; do
  test -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/io.github.fenro.Fenro.png"
done
test -f "$root/usr/share/icons/hicolor/scalable/apps/io.github.fenro.Fenro.svg"

# The installed programs must run from their own libraries, not the build tree's.
version=$(env -u LD_LIBRARY_PATH "$root/usr/bin/fenro" --version)
[ "$version" = "fenro $(dpkg-deb -f "$deb" Version)" ] || { echo "package test: fenro --version said '$version'"; exit 1; }
env -u LD_LIBRARY_PATH "$root/usr/bin/fenro-cli" --help | grep -q '^Usage: fenro-cli'
# Every command but search runs from the commands module in the private
# library folder; without a password this one stops before any keyring or
# network is used.
refused=$(env -u LD_LIBRARY_PATH "$root/usr/bin/fenro-cli" --data-dir "$work/profile" connect-imap \
  --email me@example.test --imap-host 127.0.0.1 </dev/null 2>&1 || true)
grep -q 'No password' <<<"$refused" || { echo "package test: fenro-cli connect-imap said '$refused'"; exit 1; }
if env -u LD_LIBRARY_PATH ldd "$root/usr/bin/fenro" | grep -q "$build"; then
  echo "package test: the installed fenro loads libraries from the build tree"
  exit 1
fi

echo "package test: removing"
scratch_dpkg --purge fenro
if [ -n "$(find "$root/usr" -type f 2>/dev/null)" ]; then
  echo "package test: files are left after removal"
  exit 1
fi
echo "package test: passed"
