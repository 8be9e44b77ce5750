# tblpack: the game data file rebuilt as queen.1c with its sounds as Ogg Vorbis.
samples tblpack .
show ls -l queen.1 queen.tbl
run tblpack --ogg --quiet -q 4 queen.1
show ls -l
show od -A d -t x1 -N 99 queen.1c
# And as MP3, each sound decoded again and compared with its samples.
run tblpack --mp3 --verify --silent queen.1
show ls -l queen.1c
