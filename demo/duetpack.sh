# duetpack: the speech clusters and music tracks of a small game directory.
samples duetpack .
show ls -l SPEECH MUSIC
run duetpack --vorbis --speech-only --silent
show od -A d -t x1 -N 48 SPEECH/SPEECH1.CLV
# Most of the 269 tracks of the table are missing here; each is reported.
run duetpack --mp3 --music-only --silent > music.log
show grep -v "unable to open file" music.log
show grep -c "unable to open file" music.log
show ls -l SPEECH MUSIC
