# tblpack: the game data file rebuilt as queen.1c with its sounds as Ogg Vorbis.
samples tblpack .
show ls -l queen.1 queen.tbl
run tblpack --ogg --quiet -q 4 queen.1
show ls -l
show od -A d -t x1 -N 99 queen.1c
