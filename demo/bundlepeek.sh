# bundlepeek: a game archive listed, one entry extracted, then all of them.
samples bundlepeek .
run bundlepeek A_E.PAK
run bundlepeek A_E.PAK -o README.TXT
show cat README.TXT
run bundlepeek A_E.PAK -x
show ls -l
