# discrip: a CD track image cut into room files, the index and the charset files.
samples discrip .
show ls -l track2.iso
run discrip track2.iso || echo "(exit status $?: the built-in table does not place every resource yet)"
show ls -l 01.LFL 02.LFL 05.LFL 00.LFL 97.LFL
show od -A d -t x1 -N 32 01.LFL
