# uncrunch: crunched files unpacked beside themselves, with .out appended.
samples uncrunch .
show ls -l
run uncrunch script.pak tiles.pak
show ls -l script.pak.out tiles.pak.out
show head -n 4 script.pak.out
# A file cut short is reported; the others are still unpacked, and the
# exit status is 1.
run uncrunch broken.pak tiles.pak || echo "(exit status $?)"
