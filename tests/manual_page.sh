#!/usr/bin/env bash
# The manual page must render with no warning at all.
set -uo pipefail
command -v groff >/dev/null || { echo "SKIP: groff not found"; exit 77; }
warnings=$(groff -man -Tutf8 -ww "$1" 2>&1 >/dev/null)
if [[ -n $warnings ]]; then
    echo "$warnings"
    exit 1
fi
echo "ok manual page renders cleanly"
