# voicebankpack: a voice bank of VOC and WAVE samples re-encoded as MP3 (each
# sample decoded again and compared with its source: --verify), and a mac
# bank (voices.idx with voices1.dat and voices2.dat) as FLAC.
samples voicebankpack .
show ls -l speech.voc
run voicebankpack --verify --silent speech.voc
show ls -l speech.mp3
show od -A d -t u4 -N 16 speech.mp3
cd mac
run voicebankpack --flac --best --silent mac
show ls -l simon2.fla
show od -A d -t u4 -N 16 simon2.fla
cd ..
