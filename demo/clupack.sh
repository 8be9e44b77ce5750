# clupack: a cluster of delta-coded speech re-encoded as Ogg Vorbis.
samples clupack .
show ls -l speech.clu
run clupack --vorbis --silent speech.clu
show ls -l speech.clg
show od -A d -t x1 -N 48 speech.clg
# The same cluster as FLAC, one encoder at a time and one per processor:
# flac is deterministic, so the two files are the same.
run clupack --flac --silent speech.clu
show mv speech.clf one-job.clf
run clupack --flac --jobs 0 --silent speech.clu
show cmp one-job.clf speech.clf
