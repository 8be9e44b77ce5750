# hashledger: a digest list turned into the sorted C++ table and the PHP
# markup; both read the list on standard input.
samples hashledger .
show cat digests.txt
echo "# standard input: digests.txt"
run hashledger --c++ < digests.txt
echo "# standard input: digests.txt"
run hashledger --php < digests.txt
