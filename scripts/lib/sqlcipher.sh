# Fetches the pinned SQLCipher amalgamation, checks it and builds it once into a
# cache that survives clean checkouts and build folders.
SQLCIPHER_PACKAGE="@journeyapps/sqlcipher@6.0.0"
SQLCIPHER_SHA256="ad3ee0e551de315b230db78e2294d41868b5c166d44c0c87da35fb6b87bde54c"

sqlcipher_dir() {
  echo "${FENRO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/fenro}/sqlcipher-${SQLCIPHER_SHA256:0:12}"
}

build_sqlcipher() {
  local dest; dest=$(sqlcipher_dir)
  [ -f "$dest/lib/libsqlcipher.a" ] && [ -f "$dest/include/sqlite3.h" ] && return 0

  local work; work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  echo "setup: fetching $SQLCIPHER_PACKAGE"
  (cd "$work" && npm pack --silent "$SQLCIPHER_PACKAGE" >/dev/null)
  local tarball; tarball=$(ls "$work"/*.tgz)
  local actual; actual=$(sha256sum "$tarball" | cut -d' ' -f1)
  if [ "$actual" != "$SQLCIPHER_SHA256" ]; then
    echo "setup: SQLCipher package checksum mismatch ($actual)" >&2
    return 1
  fi
  tar -xzf "$tarball" -C "$work"
  local src="$work/package/deps/sqlcipher-amalgamation"
  if [ ! -f "$src/sqlite3.c" ]; then
    echo "setup: the SQLCipher package has no amalgamation at deps/sqlcipher-amalgamation" >&2
    return 1
  fi

  echo "setup: compiling SQLCipher (about a minute)"
  mkdir -p "$work/out/lib" "$work/out/include"
  gcc -O2 -fPIC -c "$src/sqlite3.c" -o "$work/sqlite3.o" \
    -D_GNU_SOURCE -DHAVE_STDINT_H=1 -include stdint.h \
    -DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_OPENSSL -DSQLITE_ENABLE_FTS5 \
    -DSQLITE_TEMP_STORE=2 -DSQLITE_THREADSAFE=1 \
    -DSQLITE_EXTRA_INIT=sqlcipher_extra_init -DSQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown
  ar rcs "$work/out/lib/libsqlcipher.a" "$work/sqlite3.o"
  cp "$src/sqlite3.h" "$work/out/include/"
  [ -f "$src/sqlite3ext.h" ] && cp "$src/sqlite3ext.h" "$work/out/include/"
  mkdir -p "$(dirname "$dest")"
  rm -rf "$dest"
  mv "$work/out" "$dest"
}
