#!/bin/bash
# Starts the backend in the background and returns at once. The application runs this script
# with its application-support folder and the bundle's resource folder; the backend writes its
# port file into the former. Its output goes to a log file there, so that it never holds the
# application's pipes open, and it ends when the application (this script's parent) ends.
set -eu
app_support="${1:?application-support folder}"
resources="${2:?resource folder}"
mkdir -p "$app_support"
nohup "$resources/backend/nuvlo-standin-backend" "$app_support" --parent-pid "$PPID" \
    >>"$app_support/backend.log" 2>&1 </dev/null &
