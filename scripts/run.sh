#!/usr/bin/env bash
# Installs what is missing, builds, and starts vk with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/packages.sh
scripts/build.sh
exec build/vk "$@"
