#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the project's shell scripts with shellcheck (every finding fails; a rule is turned off
# only in the script, with a comment saying why the script is right).
# Usage: run-shellcheck.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts=(.ci/run scripts/*.sh bench/*.sh)
shellcheck --external-sources "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts, no findings"
