# Sourced by the upload benchmarks: the uploader's settings beside a copy of the program, and a sample
# render package.
#
#   write_uploader_settings DIR BASE KEY SECRET   config.json and install.json in DIR, every address at BASE
#   make_sample_package PATH MIB WORK             a zip with a CRTask of two cameras and MIB MiB of stored
#                                                 incompressible data (WORK: a scratch folder)

write_uploader_settings() {
  local dir="$1" base="$2" key="$3" secret="$4"
  printf '{"hostAddress": "%s", "accountEnv": 0}\n' "$base" > "$dir/config.json"
  cat > "$dir/install.json" <<JSON
{"renderServiceAddress": "$base", "fileServiceAddress": "$base", "apiServiceAddress": "$base",
 "accountTokenUrls": {"production": "$base/v3/api/oauth2/token", "test": "$base/v3/api/oauth2/token"},
 "appCredentials": {"production": {"key": "$key", "secret": "$secret"},
                    "test": {"key": "$key", "secret": "$secret"}}}
JSON
}

make_sample_package() {
  local path="$1" mib="$2" scratch="$3/sample-package"
  mkdir -p "$scratch"
  # The tests' sample task file (tests/support/SampleTask.h describes its bytes).
  cp "$(dirname "${BASH_SOURCE[0]}")/../tests/support/two-cameras.CRTask" "$scratch/CRTask"
  head -c "$((mib * 1024 * 1024))" /dev/urandom > "$scratch/scene.bin"
  (cd "$scratch" && zip -q -0 "$path" CRTask scene.bin)
  rm -rf "$scratch"
}
