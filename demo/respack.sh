# respack: a resource file rewritten with its WAVE record encoded as FLAC.
samples respack .
show ls -l sample.res
run respack --flac --silent --best sample.res
show ls -l out.res
show od -A d -t u4 -j $(( $(stat -c %s out.res) - 40 )) out.res
