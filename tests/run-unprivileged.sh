#!/bin/sh
# Runs a test program as an unprivileged user when started as root: permission
# cases mean nothing to root, who may read and write anywhere.
set -e
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
