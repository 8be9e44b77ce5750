# reelpack: frame objects deflated; the sound track of an animation without
# an index file mixed into a WAV and encoded with oggenc.
samples reelpack .
show mkdir out
run reelpack intro.san anim out
show ls -l anim out
show od -A d -t x1 -N 48 out/intro.san
# With an index file the audio would stay, and the frame positions are rewritten.
run reelpack credits.san anim out
show od -A d -t u4 -j 804 -N 16 out/credits.flu
