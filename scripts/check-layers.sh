#!/usr/bin/env bash
# Fails when a source file reaches across one of the layers' walls (see the
# CONTRIBUTING.md's Layout): each line below is a folder of src/ and the folders it
# must never include from.
set -euo pipefail
cd "$(dirname "$0")/../src"
walls=(
  "Base:Models|States|Storage|Services|Platform|Utils|Views|PermissionFlow|PeluApp|AppLifecycle"
  "Platform:Services|Views|Utils|Storage|States"
  "Storage:Services|Views"
  "Services:Views"
  "Utils:Storage|States"
)
status=0
for wall in "${walls[@]}"; do
  folder=${wall%%:*}
  forbidden=${wall#*:}
  if hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($forbidden)[/.]" "$folder"); then
    printf '%s must not include from %s:\n%s\n' "$folder" "$forbidden" "$hits"
    status=1
  fi
done
exit $status
