# romrip: a ROM image cut into complemented room files and the index.
samples romrip .
show ls -l mm.nes
run romrip mm.nes || echo "(exit status $?: the built-in table does not place every resource yet)"
show ls -l 01.LFL 40.LFL 00.LFL
show od -A d -t x1 -N 16 00.LFL
