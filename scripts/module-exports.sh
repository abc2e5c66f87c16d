#!/bin/sh
# Writes a linker dynamic list of every symbol named in the modules' dynamic
# symbol tables, defined or not: module-exports.sh NM OUTPUT MODULE...
# The list is replaced only when it changed, so only a change relinks.
set -e
nm=$1
out=$2
shift 2
for module in "$@"; do
  "$nm" -D --format=posix "$module" | cut -d' ' -f1
done | sort -u | awk 'BEGIN { print "{" } { print "  \"" $0 "\";" } END { print "};" }' >"$out.new"
if cmp -s "$out.new" "$out"; then
  rm -f "$out.new"
else
  mv "$out.new" "$out"
fi
