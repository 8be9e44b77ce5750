# clupack: a cluster of delta-coded speech re-encoded as Ogg Vorbis.
samples clupack .
show ls -l speech.clu
run clupack --vorbis --silent speech.clu
show ls -l speech.clg
show od -A d -t x1 -N 48 speech.clg
