#!/bin/bash
# The launcher that the README gave before parendiag-launch, kept as the
# measure of its cost: runs the command it is given with its output
# through the filter, and fails when either fails.
set -o pipefail
"$@" 2>&1 | parendiag
