# macunfold: a Macintosh data file split into its members.
samples macunfold .
run macunfold "Sam & Max Demo Data"
show ls -l
show cat readme.txt
