#!/bin/sh
# Starts Gladwick from its program folder, wherever the package put it.
here=$(dirname "$(readlink -f "$0")")
exec "$here/../lib/gladwick/Gladwick" "$@"
